# The context's sources, named once for both builds (see shell/core/sources.cmake). The
# compiled context itself stays out of the Windows build of the tests, which does not test it.
set(VELORANE_CONTEXT_PORTABLE_SOURCES
  app_dirs.cpp
  default_icon.cpp
  file_scope.cpp
  glob.cpp
  permissions.cpp
  semver.cpp
  window_config.cpp
)
set(VELORANE_CONTEXT_COMPILED_SOURCES
  shell_context.cpp
)
