# Build speed for every target of the project, applied once after all folders are added, so a new
# file or a new target needs no line here:
# - precompiled headers (Qt, QCoro, nlohmann::json, the standard library) in every C++ target;
#   targets built with the same flags (the test executables) share one;
# - unity builds only for the QML compiler's generated C++ (each file lives in a namespace of its
#   own, so batching them cannot clash); hand-written sources keep their own translation units,
#   since two files may well use the same name in an anonymous namespace;
# - lld instead of the default linker, where installed (clang).

# Headers every C++ target may include (Qt Core/Gui/Network, QCoro, JSON, the standard library).
set(VEK_PCH_CORE
    <algorithm> <functional> <memory> <optional> <string> <string_view> <utility> <vector>
    <QByteArray> <QDateTime> <QDir> <QFile> <QHash> <QList> <QObject> <QPointer> <QString>
    <QStringList> <QTimer> <QUrl> <QVariant> <QNetworkAccessManager> <QNetworkReply>
    <QImage> <QColor> <QCoroTask> <QCoroNetworkReply> <nlohmann/json.hpp>)
# Added for targets that link Qt Quick.
set(VEK_PCH_QUICK <QQmlEngine> <QQuickItem> <QQuickWindow> <QJSValue>)
# Added for targets that link QtTest.
set(VEK_PCH_TEST <QTest> <QSignalSpy>)

# ccache reuses objects built with a precompiled header only when the header carries no time stamp
# and ccache is told that its defines and time stamps need no checking (its content is hashed).
list(APPEND CMAKE_CXX_COMPILE_OPTIONS_CREATE_PCH -Xclang -fno-pch-timestamp)
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# The link libraries of every test executable (vek_add_test); executables with exactly these share
# one precompiled header.
set(VEK_TEST_LINKS vek_test_support Qt6::Test)

# A linker that keeps up with many large debug executables.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  get_filename_component(_vek_cxx_dir "${CMAKE_CXX_COMPILER}" REALPATH)
  get_filename_component(_vek_cxx_dir "${_vek_cxx_dir}" DIRECTORY)
  find_program(VEK_LLD NAMES ld.lld HINTS "${_vek_cxx_dir}")
  if(VEK_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Every target defined in DIR and the folders below it.
function(_vek_targets_below dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _vek_targets_below("${sub}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Whether TARGET links LIB, directly or through targets of the project.
function(_vek_links target lib out)
  set(todo ${target})
  set(seen)
  set(found FALSE)
  while(todo AND NOT found)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(aliased ${t} ALIASED_TARGET)
    if(aliased)
      list(APPEND todo ${aliased})
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND links ${iface})
    endif()
    foreach(l IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
      if(l STREQUAL lib)
        set(found TRUE)
        break()
      endif()
      if(TARGET ${l} AND NOT l MATCHES "^\\$")
        list(APPEND todo ${l})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The headers to precompile for TARGET.
function(_vek_pch_headers target out)
  set(headers ${VEK_PCH_CORE})
  _vek_links(${target} Qt6::Quick quick)
  if(quick)
    list(APPEND headers ${VEK_PCH_QUICK})
  endif()
  _vek_links(${target} Qt6::Test test)
  if(test)
    list(APPEND headers ${VEK_PCH_TEST})
  endif()
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

# Applies the settings above to every target below DIR. Executables whose compile flags are those of
# the test executables (see vek_add_test) reuse one precompiled header.
function(vek_tune_targets dir)
  _vek_targets_below("${dir}" targets)
  set(shared_pch "")
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(sources ${t} SOURCES)
    if(NOT sources)
      continue()
    endif()
    _vek_links(${t} vek_core uses_core)
    if(NOT uses_core AND NOT t STREQUAL "vek_core")
      continue()
    endif()
    # The QML compiler's C++ (one file per QML file, in the module's own target) is built in
    # batches; every other file of the target keeps its own translation unit.
    set(qml_cpp ${sources})
    list(FILTER qml_cpp INCLUDE REGEX "/\\.rcc/qmlcache/.*_qml\\.cpp$")
    if(qml_cpp)
      set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 12)
      get_target_property(source_dir ${t} SOURCE_DIR)
      set(own ${sources})
      list(FILTER own EXCLUDE REGEX "/\\.rcc/qmlcache/.*_qml\\.cpp$|^\\$<")
      list(TRANSFORM own PREPEND "${source_dir}/" REGEX "^[^/]")
      if(own)
        set_source_files_properties(${own} TARGET_DIRECTORY ${t} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
    # Generated by qt_add_qml_module: the resources, the plugin and its initializer, small files
    # that gain nothing from a header.
    if(t MATCHES "_qmlcache$|_resources_[0-9]+$|_init$|plugin$|plugin_init$")
      continue()
    endif()
    get_target_property(links ${t} LINK_LIBRARIES)
    if(DEFINED VEK_TEST_LINKS AND links STREQUAL VEK_TEST_LINKS AND type STREQUAL "EXECUTABLE")
      # QtTest defines the test's own folders, which differ per test and would make the shared
      # header unusable; no test looks its data up through them.
      target_compile_options(${t} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
      if(NOT shared_pch)
        set(shared_pch ${t})
        _vek_pch_headers(${t} headers)
        target_precompile_headers(${t} PRIVATE ${headers})
      else()
        target_precompile_headers(${t} REUSE_FROM ${shared_pch})
      endif()
      continue()
    endif()
    # A header of its own pays only where several files use it.
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(count LESS 3)
      continue()
    endif()
    _vek_pch_headers(${t} headers)
    target_precompile_headers(${t} PRIVATE ${headers})
  endforeach()
endfunction()
