# The include folders every build shares, each an interface target: what a
# module links is what it may name.

# The plug-in frame: the host interface and what every plug-in compiles in.
add_library(vantrel_frame INTERFACE)
target_include_directories(vantrel_frame INTERFACE ${CMAKE_SOURCE_DIR}/frame)

# The plug-ins' contract headers (slot indices, result codes): what the
# program and the tests may know of a plug-in.
add_library(vantrel_contracts INTERFACE)
target_include_directories(vantrel_contracts INTERFACE ${CMAKE_SOURCE_DIR}/contracts)

# The OSC word helpers (Swap4, Padd4) both decoders compile in.
add_library(vantrel_osc_words INTERFACE)
target_include_directories(vantrel_osc_words INTERFACE ${CMAKE_SOURCE_DIR}/osc)
