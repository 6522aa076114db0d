# Run by CPack on the staged tree of the Debian package, before it is packed
# (cmake/ZorPackage.cmake): the release manifest goes, since apt, not the
# program's own installer, updates a packaged copy.
file(GLOB_RECURSE manifests "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/zorbel/manifest.json")
if(manifests)
  file(REMOVE ${manifests})
endif()
