// Workspaces as plain data: names in sidebar order, each with an ordered list
// of member folders. A member is a record of its own; the file list shows a
// workspace's members as folder entries of the kind "Project", and their
// project information replaces that kind once it arrives.

import type { PathOps } from "./paths";
import type { Entry } from "./types";

export type WorkspaceMap = Map<string, string[]>;

export interface WorkspaceMember {
  workspace: string;
  path: string;
  /** The base name of the path. */
  name: string;
}

/** The members of workspace `name`, in member order; none when it does not exist. */
export function workspaceMembers(workspaces: WorkspaceMap, name: string, paths: PathOps): WorkspaceMember[] {
  return (workspaces.get(name) ?? []).map((path) => ({ workspace: name, path, name: paths.baseName(path) }));
}

/** The row of the file list that stands for a member. */
export function memberEntry(member: WorkspaceMember): Entry {
  return {
    name: member.name,
    path: member.path,
    is_dir: true,
    size: 0,
    modified: 0,
    created: 0,
    ext: "",
    hidden: false,
    project: "Project",
  };
}

/** Adds an empty workspace unless one of that name exists. */
export function addWorkspace(workspaces: WorkspaceMap, name: string): void {
  if (!workspaces.has(name)) workspaces.set(name, []);
}

/**
 * Renames a workspace: it moves to the end of the order with its members and
 * replaces any workspace that had the new name.
 */
export function renameWorkspace(workspaces: WorkspaceMap, old: string, name: string): void {
  const members = workspaces.get(old) ?? [];
  workspaces.delete(old);
  workspaces.delete(name);
  workspaces.set(name, members);
}

/** Forgets a workspace; its folders stay where they are. */
export function deleteWorkspace(workspaces: WorkspaceMap, name: string): void {
  workspaces.delete(name);
}

/**
 * Appends each path the workspace does not hold yet, making the workspace
 * when it is missing.
 */
export function addMembers(workspaces: WorkspaceMap, name: string, paths: readonly string[]): void {
  const members = workspaces.get(name) ?? [];
  for (const path of paths) if (!members.includes(path)) members.push(path);
  workspaces.set(name, members);
}

/** Removes each of `paths` from the workspace's members. */
export function removeMembers(workspaces: WorkspaceMap, name: string, paths: readonly string[]): void {
  const members = workspaces.get(name);
  if (members) workspaces.set(name, members.filter((p) => !paths.includes(p)));
}
