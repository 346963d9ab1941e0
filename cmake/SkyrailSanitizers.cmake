# Builds everything, the framework's module sources included, with the sanitizers named in
# SKYRAIL_SANITIZERS (for example "address,undefined" or "thread"). Any report stops the program.
set(SKYRAIL_SANITIZERS "" CACHE STRING "Sanitizers to build with, e.g. address,undefined or thread")

if(SKYRAIL_SANITIZERS)
    add_compile_options(-fsanitize=${SKYRAIL_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${SKYRAIL_SANITIZERS})
endif()
