/*
 * Keeps one process-wide translator pointer that translatedMessage() consults, falling back to the
 * English text, and fills numbered placeholders in a message.
 */
#include "message_text.h"

#include <atomic>

namespace page {

namespace {

// Set once at start, read by runs on any thread.
std::atomic<MessageTranslator> translator{nullptr};

}  // namespace

void setMessageTranslator(MessageTranslator next)
{
    translator.store(next);
}

std::string translatedMessage(const char* context, const char* source)
{
    if (const MessageTranslator lookUp = translator.load()) {
        std::string text = lookUp(context, source);
        // An empty translation counts as none, so the English text is shown.
        if (!text.empty())
            return text;
    }
    return source;
}

std::string filledMessage(std::string_view text, std::initializer_list<std::string_view> args)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        // For a character below '1' this wraps to a huge value, which the range test then rejects;
        // "%3" with two arguments stays as it is.
        const std::size_t index = static_cast<std::size_t>(next - '1');
        if (text[i] == '%' && next >= '1' && next <= '9' && index < args.size()) {
            // "%1 of %2" with {"a", "b"} gives "a of b"; an inserted argument is not scanned again
            // for placeholders.
            result += *(args.begin() + index);
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

}  // namespace page
