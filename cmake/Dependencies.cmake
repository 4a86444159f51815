# Third-party libraries, all from Debian's packages. Linux uses the installed -dev
# packages; Windows uses the mingw builds that scripts/setup makes from Debian's
# source packages. Every target below is named dep::<what>.

set(MAROVELA_DEPS_DIR "$ENV{HOME}/.cache/marovela-launcher/mingw-deps" CACHE PATH
    "Where scripts/setup put the Windows libraries built from Debian's source packages")

# Header-only libraries are reached through a folder of links, so that the Windows
# build does not see the whole of /usr/include.
set(_links ${CMAKE_BINARY_DIR}/third_party_include)
file(MAKE_DIRECTORY ${_links})
file(CREATE_LINK /usr/include/nlohmann ${_links}/nlohmann SYMBOLIC)
file(CREATE_LINK /usr/include/stb ${_links}/stb SYMBOLIC)

add_library(dep::json INTERFACE IMPORTED)
target_include_directories(dep::json SYSTEM INTERFACE ${_links})
target_compile_definitions(dep::json INTERFACE JSON_USE_IMPLICIT_CONVERSIONS=0)

add_library(dep::stb INTERFACE IMPORTED)
target_include_directories(dep::stb SYSTEM INTERFACE ${_links}/stb)

find_package(Threads REQUIRED)

if(WIN32)
  set(_prefix ${MAROVELA_DEPS_DIR}/prefix)
  if(NOT EXISTS ${_prefix}/lib/libzip.a OR NOT EXISTS ${_prefix}/lib/libfreetype.a)
    message(FATAL_ERROR "Windows libraries missing under ${MAROVELA_DEPS_DIR}: run scripts/setup")
  endif()

  add_library(dep::utf8proc STATIC IMPORTED)
  set_target_properties(dep::utf8proc PROPERTIES IMPORTED_LOCATION ${_prefix}/lib/libutf8proc.a)
  target_include_directories(dep::utf8proc SYSTEM INTERFACE ${_prefix}/include)
  target_compile_definitions(dep::utf8proc INTERFACE UTF8PROC_STATIC)

  add_library(dep::freetype STATIC IMPORTED)
  set_target_properties(dep::freetype PROPERTIES IMPORTED_LOCATION ${_prefix}/lib/libfreetype.a)
  target_include_directories(dep::freetype SYSTEM INTERFACE ${_prefix}/include/freetype2)
  target_link_libraries(dep::freetype INTERFACE /usr/x86_64-w64-mingw32/lib/libz.a)

  add_library(dep::zip STATIC IMPORTED)
  set_target_properties(dep::zip PROPERTIES IMPORTED_LOCATION ${_prefix}/lib/libzip.a)
  target_include_directories(dep::zip SYSTEM INTERFACE ${_prefix}/include)
  target_link_libraries(dep::zip INTERFACE /usr/x86_64-w64-mingw32/lib/libz.a bcrypt advapi32)

  # Dear ImGui compiles with the project, without the project's warnings.
  set(_imgui ${MAROVELA_DEPS_DIR}/imgui)
  add_library(imgui_win STATIC
    ${_imgui}/imgui.cpp ${_imgui}/imgui_draw.cpp ${_imgui}/imgui_tables.cpp
    ${_imgui}/imgui_widgets.cpp ${_imgui}/imgui_demo.cpp
    ${_imgui}/backends/imgui_impl_win32.cpp ${_imgui}/backends/imgui_impl_dx11.cpp
    ${_imgui}/misc/freetype/imgui_freetype.cpp)
  target_include_directories(imgui_win SYSTEM PUBLIC ${_imgui} ${_imgui}/backends ${_imgui}/misc/freetype)
  target_compile_options(imgui_win PRIVATE -w)
  target_link_libraries(imgui_win PUBLIC dep::freetype d3d11 dxgi d3dcompiler_47 user32 gdi32 dwmapi imm32)
  add_library(dep::imgui ALIAS imgui_win)

  # Static runtime: the program is one .exe that imports only system libraries.
  add_link_options(-static -static-libgcc -static-libstdc++)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
  add_library(dep::utf8proc ALIAS PkgConfig::UTF8PROC)

  # The fuzz targets read archives too.
  pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
  add_library(dep::zip ALIAS PkgConfig::LIBZIP)

  if(NOT MAROVELA_FUZZ)
    find_package(CURL REQUIRED)
    add_library(dep::curl ALIAS CURL::libcurl)
    find_package(OpenSSL REQUIRED)
    add_library(dep::crypto ALIAS OpenSSL::Crypto)
    pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
    add_library(dep::freetype ALIAS PkgConfig::FREETYPE)
    pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
    add_library(dep::fontconfig ALIAS PkgConfig::FONTCONFIG)
    pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
    add_library(dep::secret ALIAS PkgConfig::LIBSECRET)
    find_package(SDL2 REQUIRED)
    find_package(OpenGL REQUIRED)
    add_library(imgui_linux INTERFACE)
    target_include_directories(imgui_linux SYSTEM INTERFACE /usr/include/imgui /usr/include/imgui/backends)
    # Debian's library carries the FreeType font builder too.
    target_link_libraries(imgui_linux INTERFACE /usr/lib/x86_64-linux-gnu/libimgui.a dep::freetype SDL2::SDL2 OpenGL::GL ${CMAKE_DL_LIBS})
    add_library(dep::imgui ALIAS imgui_linux)
  endif()
endif()
