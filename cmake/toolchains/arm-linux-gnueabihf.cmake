# armhf (32-bit Raspberry Pi OS and other ARMv7 machines): cmake -DCMAKE_TOOLCHAIN_FILE=this
set(zentrel_triplet arm-linux-gnueabihf)
set(zentrel_processor armv7l)
set(zentrel_qemu qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
