# Settings shared by every target that compiles framework modules, so that the engine library
# and the plug-in compile the framework with the same configuration.
set(SKYRAIL_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# Debian's module sources leave the codec libraries out; whatever pulls in juce_audio_formats
# or juce_graphics has to link them itself.
set(SKYRAIL_JUCE_CODEC_LIBRARIES png16 jpeg FLAC vorbis vorbisfile vorbisenc ogg z)
