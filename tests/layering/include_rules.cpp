// What a module finds by name through its include folders. A plug-in's own
// headers sit beside its sources; beyond them it reaches the frame (the host
// interface and the frame's helpers), the contract headers, the OSC word
// helpers (the decoders) and the sockets face (the receiver). The host layer
// reaches the frame alone.

#if !__has_include("host_channel.h")
#error "frame/ is an include folder of every module"
#endif
#if !__has_include("channel_frame.h")
#error "frame/ is an include folder of every module"
#endif

#if defined(VANTREL_LAYERING_HOST)
#if __has_include("wirecatch_contract.h") || __has_include("tagsifter_contract.h") || \
                                                           __has_include("sheafsifter_contract.h")
#error "contracts/ is no include folder of the host"
#endif
#if __has_include("osc_words.h")
#error "osc/ is no include folder of the host"
#endif
#else
#if !__has_include("wirecatch_contract.h") || !__has_include("tagsifter_contract.h") || \
                                                             !__has_include("sheafsifter_contract.h")
#error "contracts/ is an include folder of every plug-in"
#endif
// The host library's own headers are the program's and the tests'.
#if __has_include("tree.h") || __has_include("module_loader.h") || __has_include("channel_types.h")
#error "host/ is no include folder of a plug-in"
#endif
#endif

#if defined(VANTREL_LAYERING_RECEIVER)
#if !__has_include("wsock.h")
#error "platform/ is an include folder of the receiver"
#endif
#elif __has_include("wsock.h")
#error "platform/ is the receiver's alone"
#endif

#if defined(VANTREL_LAYERING_DECODER)
#if !__has_include("osc_words.h")
#error "osc/ is an include folder of the decoders"
#endif
#elif __has_include("osc_words.h")
#error "osc/ is the decoders' alone"
#endif

// No module sees a plug-in's implementation headers by name.
#if __has_include("wirecatch.h") || __has_include("seam_controls.h")
#error "wirecatch/ is no include folder of a module"
#endif
#if __has_include("tagsifter.h") || __has_include("message_reader.h")
#error "tagsifter/ is no include folder of a module"
#endif
#if __has_include("sheafsifter.h") || __has_include("packet_reader.h") || __has_include("time_tag.h")
#error "sheafsifter/ is no include folder of a module"
#endif

// Nor the program, nor anything by its path from the root.
#if __has_include("run_command.h") || __has_include("command_line.h") || __has_include("line_writer.h")
#error "app/ is no include folder of a module"
#endif
#if __has_include("host/tree.h") || __has_include("app/main.cpp") || __has_include("frame/host_channel.h")
#error "the source root is no include folder of a module"
#endif
