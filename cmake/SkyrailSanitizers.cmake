# Builds everything, the framework's module sources included, with the sanitizers named in
# SKYRAIL_SANITIZERS (for example "address,undefined" or "thread"). Any report stops the program.
set(SKYRAIL_SANITIZERS "" CACHE STRING "Sanitizers to build with, e.g. address,undefined or thread")

if(SKYRAIL_SANITIZERS)
    # -O1 with line tables keeps the instrumented framework quick to build and reports readable.
    add_compile_options(-fsanitize=${SKYRAIL_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer -O1 -g1)
    add_link_options(-fsanitize=${SKYRAIL_SANITIZERS})
endif()
