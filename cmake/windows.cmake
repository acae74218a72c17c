# What the Windows build takes from outside the compiler: nlohmann-json's
# headers, found on the build machine and offered alone (the machine's
# other headers are Linux's and must stay out of the cross build).
find_path(QUARN_HOST_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
set(QUARN_JSON_ONLY ${CMAKE_BINARY_DIR}/json-only)
file(MAKE_DIRECTORY ${QUARN_JSON_ONLY})
file(CREATE_LINK ${QUARN_HOST_JSON_DIR}/nlohmann ${QUARN_JSON_ONLY}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${QUARN_JSON_ONLY})
