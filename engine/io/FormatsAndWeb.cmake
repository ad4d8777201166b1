# Libraries of engine/io that bring their own dependencies, kept apart from engine_io so that only code
# that needs protobuf, libcrypto or libcurl links them.
#   engine_io_formats: the inventory message (protobuf-lite, protoc at build time), MD5, JSON helpers
#   engine_io_web:     web requests (libcurl multi) and opening web addresses
find_package(Protobuf REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(Threads REQUIRED)

set(_sunward_proto_out "${CMAKE_BINARY_DIR}/generated")
sunward_proto_library(engine_io_inventory_proto PROTO Inventory.proto OUT "${_sunward_proto_out}/engine/io")
# Linked into our shared libraries.
set_target_properties(engine_io_inventory_proto PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(engine_io_inventory_proto PUBLIC "${_sunward_proto_out}")

sunward_library(engine_io_formats
  SOURCES InventoryMessage.cpp Md5.cpp Json.cpp
  PUBLIC engine_io nlohmann_json::nlohmann_json
  PRIVATE engine_io_inventory_proto OpenSSL::Crypto)

sunward_library(engine_io_web
  SOURCES Web.cpp OpenUrl.cpp
  PUBLIC engine_io
  PRIVATE CURL::libcurl Threads::Threads)
