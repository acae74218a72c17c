#!/usr/bin/env bash
# list_dir with project detection on a folder of 1000 project folders of
# about 20 entries each, beside find looking inside every sub-folder.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
need_quarn_cmd
dir=$BENCH_DATA/projects1000
if [ ! -d "$dir" ]; then
  python3 - "$dir" <<'PY'
import os, sys
root = sys.argv[1]
markers = ["Cargo.toml", "package.json", "pyproject.toml", "go.mod", "pom.xml", "CMakeLists.txt",
           "Gemfile", "App.sln", ".git", None]
for i in range(1000):
    d = os.path.join(root, f"project-{i:04d}")
    os.makedirs(os.path.join(d, "src"), exist_ok=True)
    for j in range(18):
        with open(os.path.join(d, f"file-{j:02d}.txt"), "w") as f:
            f.write("x" * (i % 50))
    marker = markers[i % len(markers)]
    if marker == ".git":
        os.makedirs(os.path.join(d, ".git"), exist_ok=True)
    elif marker:
        open(os.path.join(d, marker), "w").close()
PY
fi
args="{\"path\":\"$dir\",\"detect\":true}"
kinds=$("$QUARN_CMD" list_dir "$args" | grep -o '"project":"[^"]*"' | wc -l)

find_ms=$(median_ms find "$dir" -mindepth 2 -maxdepth 2 -name Cargo.toml)
quarn_ms=$(median_ms "$QUARN_CMD" list_dir "$args")
echo "list_dir with detection, 1000 folders of about 20 entries ($kinds projects found), median of $RUNS runs"
echo "  find -name Cargo.toml: ${find_ms} ms"
echo "  quarn list_dir:        ${quarn_ms} ms ($(ratio "$quarn_ms" "$find_ms")x find; goal <= 1.0x)"
