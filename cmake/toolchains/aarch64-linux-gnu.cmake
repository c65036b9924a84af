# arm64 (64-bit Raspberry Pi OS and other 64-bit ARM machines): cmake -DCMAKE_TOOLCHAIN_FILE=this
set(zentrel_triplet aarch64-linux-gnu)
set(zentrel_processor aarch64)
set(zentrel_qemu qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
