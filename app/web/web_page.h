// The live page: web/page.html with web/page.css and web/page.js inlined,
// embedded in the program when it is built.
#pragma once

namespace vantrel::app {

const char* WebPageHtml();

}  // namespace vantrel::app
