# The plug-in: one target that builds the VST3, LV2 and Standalone formats.
set(SKYRAIL_LV2_URI "https://tallowmere.com/plugins/skyrail")

# The AAX format needs the AAX SDK and an upstream JUCE (SKYRAIL_JUCE_SOURCE_DIR); Debian's has no AAX client.
set(SKYRAIL_AAX_SDK_PATH "" CACHE PATH "AAX SDK to build the AAX format with")
set(SKYRAIL_FORMATS VST3 LV2 Standalone)
if(SKYRAIL_AAX_SDK_PATH)
    juce_set_aax_sdk_path(${SKYRAIL_AAX_SDK_PATH})
    list(APPEND SKYRAIL_FORMATS AAX)
endif()

juce_add_plugin(Skyrail
    PRODUCT_NAME "Skyrail"
    COMPANY_NAME "Tallowmere"
    COMPANY_WEBSITE "https://tallowmere.com"
    DESCRIPTION "Skyrail"
    VERSION 1.3.0
    BUNDLE_ID com.Tallowmere.Skyrail
    PLUGIN_MANUFACTURER_CODE Tlwm
    PLUGIN_CODE Skrl
    FORMATS ${SKYRAIL_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_CATEGORIES Fx
    AAX_CATEGORY AAX_ePlugInCategory_Effect
    LV2URI "${SKYRAIL_LV2_URI}")

target_compile_definitions(Skyrail
    PUBLIC
        ${SKYRAIL_JUCE_DEFINITIONS}
        # Debian's framework does not pass the LV2 URI to the code; the bundle and binary must agree.
        JucePlugin_LV2URI="${SKYRAIL_LV2_URI}"
        # Debian's VST3 SDK has no VST2 headers, so the VST3 cannot offer to replace a VST2.
        JUCE_VST3_CAN_REPLACE_VST2=0)

target_link_libraries(Skyrail
    PRIVATE
        skyrail_engine
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags
        ${SKYRAIL_JUCE_CODEC_LIBRARIES})

# Tests link the shared code of the plug-in and see the framework the way it was compiled.
add_library(skyrail_plugin_code INTERFACE)
target_link_libraries(skyrail_plugin_code INTERFACE Skyrail skyrail_engine)
target_include_directories(skyrail_plugin_code INTERFACE $<TARGET_PROPERTY:Skyrail,INCLUDE_DIRECTORIES>)
target_compile_definitions(skyrail_plugin_code INTERFACE $<TARGET_PROPERTY:Skyrail,COMPILE_DEFINITIONS>)
