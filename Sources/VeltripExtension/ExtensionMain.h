#pragma once

namespace veltrip::ExtensionMain {

// The menu program's entry: reads what the file manager handed it and answers.
int run(int argc, char** argv);

} // namespace veltrip::ExtensionMain
