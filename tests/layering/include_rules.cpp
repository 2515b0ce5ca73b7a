// What a plug-in finds by name through its include folders. A plug-in's own
// headers sit beside its sources; everything else it reaches is the frame
// (the host interface and the frame's helpers) and, for the receiver, the
// sockets face.

#if !__has_include("host_channel.h")
#error "frame/ is an include folder of every plug-in"
#endif
#if !__has_include("channel_frame.h")
#error "frame/ is an include folder of every plug-in"
#endif

#if defined(VANTREL_LAYERING_RECEIVER)
#if !__has_include("wsock.h")
#error "platform/ is an include folder of the receiver"
#endif
#else
#if __has_include("wsock.h")
#error "platform/ is the receiver's alone"
#endif
#endif

// The host library's own headers are the program's and the tests'.
#if __has_include("tree.h")
#error "host/ is no include folder of a plug-in"
#endif
#if __has_include("module_loader.h")
#error "host/ is no include folder of a plug-in"
#endif
#if __has_include("channel_types.h")
#error "host/ is no include folder of a plug-in"
#endif

// No plug-in sees another plug-in's headers by name.
#if __has_include("wirecatch.h")
#error "wirecatch/ is no include folder of a plug-in"
#endif
#if __has_include("wirecatch_contract.h")
#error "wirecatch/ is no include folder of a plug-in"
#endif
#if __has_include("tagsifter.h")
#error "tagsifter/ is no include folder of a plug-in"
#endif
#if __has_include("osc_words.h")
#error "tagsifter/ is no include folder of a plug-in"
#endif
#if __has_include("tagsifter_contract.h")
#error "tagsifter/ is no include folder of a plug-in"
#endif
#if __has_include("sheafsifter.h")
#error "sheafsifter/ is no include folder of a plug-in"
#endif
#if __has_include("sheafsifter_contract.h")
#error "sheafsifter/ is no include folder of a plug-in"
#endif
