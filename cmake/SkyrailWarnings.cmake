# Warnings for our own targets only; the framework's module sources keep their own.
# No fast-math anywhere: it would let the compiler drop the isfinite guards on the audio path.
function(skyrail_warnings target)
    target_compile_options(${target} PRIVATE
        $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wno-unused-parameter>)
endfunction()
