# The core's sources, named once for both builds: the shop's (shell/core/CMakeLists.txt) and the
# Windows one of the tests (tests/windows/CMakeLists.txt). The portable part builds for Windows
# with the system's own calls; the rest stands on libbrotli and libcrypto, which the Windows
# build of the tests does not have.
set(VELORANE_CORE_PORTABLE_SOURCES
  authority.cpp
  builder.cpp
  byte_budget.cpp
  command.cpp
  file_read.cpp
  file_replacement.cpp
  file_replacement_posix.cpp
  file_replacement_windows.cpp
  fs_service.cpp
  instance_election.cpp
  leftover_temporaries.cpp
  leveldb_log.cpp
  leveldb_records.cpp
  link_free_walk_posix.cpp
  link_free_walk_windows.cpp
  operation_time.cpp
  os_file_posix.cpp
  os_file_windows.cpp
  router.cpp
  service.cpp
  store_activity.cpp
  store_flush.cpp
  store_folders.cpp
  store_keeper.cpp
  store_logs.cpp
  store_notices.cpp
  thread.cpp
  uri.cpp
  webview_service.cpp
)
set(VELORANE_CORE_LIBRARY_SOURCES
  assets.cpp
  brotli_codec.cpp
  digest.cpp
)
