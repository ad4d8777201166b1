// Opening a web address in the desktop's browser. Only http and https addresses are opened; the opener
// program (xdg-open, or SUNWARD_URL_OPENER from the environment, or SetUrlOpener) gets the address as its
// one argument and is started directly, never through a shell, so nothing in an address is ever run.
// We do not wait for the browser; the opener is reaped in the background when it exits.
//
//   if (!engine::OpenUrl(item.link)) ShowDialog("Couldn't open the link.");
#pragma once

#include <string>
#include <string_view>

namespace engine {

// True when the address is an http or https address with a host and no control characters. Spaces pass:
// browsers take them, and as one argument they cannot split the address.
bool IsOpenableUrl(std::string_view url);

// Starts the opener with the address. False (with a log line) for an address IsOpenableUrl refuses or an
// opener that could not be started.
bool OpenUrl(const std::string& url);

// The program started by OpenUrl, looked up on PATH unless it contains a slash. Empty restores the default
// (SUNWARD_URL_OPENER, else "xdg-open").
void SetUrlOpener(const std::string& program);
std::string UrlOpener();

}  // namespace engine
