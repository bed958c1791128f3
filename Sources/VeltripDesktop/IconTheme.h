#pragma once

// The icon theme Qt draws named icons from.
namespace veltrip::IconTheme {

// Outside a full desktop session (openbox, a bare X server) Qt names no icon theme and finds only
// what "hicolor" holds, which is next to nothing: every symbol and file-type icon then falls back
// to the style's few pictures. This names the installed theme GNOME Files draws with (Adwaita) as
// the theme when the session named none it can find, and as the fallback of any other theme, so
// icons a theme lacks still come from it; the freedesktop.org icon folders are searched on every
// platform. Once per process, on the main thread; later calls do nothing.
void useInstalledTheme();

} // namespace veltrip::IconTheme
