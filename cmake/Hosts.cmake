# The maker's hosts. Every address the program trusts comes from here, so a build
# for the real hosts changes these values and nothing else. Tests set their own.
set(MAROVELA_WEBSITE_ROOT "https://www.example.com/" CACHE STRING
    "The maker's web-site root: https://, a host name and /")
set(MAROVELA_DOWNLOAD_ROOT "https://downloads.example.com/" CACHE STRING
    "The download host's root, which serves the release feed and the release files")
set(MAROVELA_SHOP_ROOT "https://shop.example.com/" CACHE STRING
    "The shop's web host, which serves the account service")
set(MAROVELA_OBJECT_STORAGE_DOMAIN "storage.example.com" CACHE STRING
    "The maker's object-storage domain, which serves sound-bank files")

foreach(root MAROVELA_WEBSITE_ROOT MAROVELA_DOWNLOAD_ROOT MAROVELA_SHOP_ROOT)
  if(NOT "${${root}}" MATCHES "^https://[^/@\\\\?#]+/$")
    message(FATAL_ERROR "${root} must be https://, a host name and /, not '${${root}}'")
  endif()
endforeach()

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_config.hpp.in
               ${CMAKE_BINARY_DIR}/generated/build_config.hpp @ONLY)
