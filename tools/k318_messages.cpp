// k318-messages: every message that the dialog can show, one a line in
// UTF-8, as the user reads it: a line break in a message box is not part of
// the words. Where the system's words for a cause stand within a message, a
// tab stands for them. The release check looks for each message in the
// user guide.
#include "app/messages.h"
#include "platform/utf8.h"

#include <algorithm>
#include <iostream>
#include <string>

int main()
{
    for (const ShownMessage& message : kMessages) {
        std::string line = platform::Utf16ToUtf8(message.text);
        if (!message.afterCause.empty()) line += '\t' + platform::Utf16ToUtf8(message.afterCause);
        std::erase(line, '\n');
        std::cout << line << '\n';
    }
    return std::cout.flush() ? 0 : 1;
}
