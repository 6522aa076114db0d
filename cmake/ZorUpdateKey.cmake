# The public key that signs update manifests, built into the programs that
# check them. The maker's key lives in resources/update; a deployment that
# signs its own releases replaces it or sets ZORBEL_UPDATE_PUBLIC_KEY.
set(ZOR_UPDATE_PUBLIC_KEY_FILE ${PROJECT_SOURCE_DIR}/resources/update/zorbel-update-public.pem)
file(READ ${ZOR_UPDATE_PUBLIC_KEY_FILE} ZOR_UPDATE_PUBLIC_KEY_PEM)
string(STRIP "${ZOR_UPDATE_PUBLIC_KEY_PEM}" ZOR_UPDATE_PUBLIC_KEY_PEM)
set(ZOR_GENERATED_INCLUDE_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/cmake/zorupdatepublickey.h.in
               ${ZOR_GENERATED_INCLUDE_DIR}/zorupdatepublickey.h @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZOR_UPDATE_PUBLIC_KEY_FILE})
