# What the Windows build takes from outside the compiler: nlohmann-json's
# headers, found on the build machine and offered alone (the machine's
# other headers are Linux's and must stay out of the cross build).
find_path(QUARN_HOST_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
set(QUARN_JSON_ONLY ${CMAKE_BINARY_DIR}/json-only)
file(MAKE_DIRECTORY ${QUARN_JSON_ONLY})
file(CREATE_LINK ${QUARN_HOST_JSON_DIR}/nlohmann ${QUARN_JSON_ONLY}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${QUARN_JSON_ONLY})

# libgcrypt for the updater's signature check, from Debian's mingw-w64
# package (libgcrypt-mingw-w64-dev): its static archives, so that no DLL has
# to travel with the programs.
find_library(QUARN_GCRYPT_LIBRARY NAMES libgcrypt.a REQUIRED)
find_library(QUARN_GPG_ERROR_LIBRARY NAMES libgpg-error.a REQUIRED)
set(QUARN_GCRYPT_LIBRARIES ${QUARN_GCRYPT_LIBRARY} ${QUARN_GPG_ERROR_LIBRARY} ws2_32)
