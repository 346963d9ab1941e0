# Every product and sum rounds on its own, in the order the code writes it. GCC and Clang would
# otherwise fuse a*b+c into one multiply-add wherever the target has FMA (-march=haswell,
# aarch64), which changes the brown walk, the smoothers, the mix and the filters from the
# order they are specified in, and makes the output depend on the build machine. Set for the
# whole project, the framework's module sources included, since its filters run on our audio.
# MSVC does not contract unless asked to (/fp:contract), so it needs nothing here.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(-ffp-contract=off)
endif()
