/*
 * Keeps one process-wide Qt translator and hands out messages through it. loadMessageCatalogue
 * first drops any translator and the page logic's hook, then loads the built-in Japanese catalogue
 * only for a Japanese locale. translate and the installed hook both read that same translator, and
 * with none loaded every message stays the English source.
 */
#include "message_catalogue.h"

#include "message_text.h"

#include <cstdlib>
#include <memory>
#include <string_view>

#include <QString>
#include <QTranslator>

namespace {

std::unique_ptr<QTranslator>& catalogue()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

}  // namespace

bool japaneseLocale(const char* lcAll, const char* lcMessages, const char* lang)
{
    // The first variable that is set and not empty decides alone: LC_ALL=C with LANG=ja_JP.UTF-8
    // gives English.
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (value != nullptr && *value != '\0')
            return std::string_view(value).starts_with("ja");
    }
    return false;
}

void loadMessageCatalogue()
{
    // The hook goes before the translator, so it never calls through an empty catalogue.
    page::setMessageTranslator(nullptr);
    catalogue().reset();
    if (!japaneseLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")))
        return;
    auto translator = std::make_unique<QTranslator>();
    // Built into the program (qt_add_translations); a build without it speaks English.
    if (translator->load(QStringLiteral(":/i18n/mirelta_ja.qm"))) {
        catalogue() = std::move(translator);
        // The page logic's messages (the check's findings, questions, notices) from the same catalogue.
        page::setMessageTranslator([](const char* context, const char* source) {
            return catalogue()->translate(context, source).toStdString();
        });
    }
}

std::string translate(const char* context, const char* source)
{
    if (catalogue()) {
        const QString text = catalogue()->translate(context, source);
        if (!text.isEmpty())
            return text.toStdString();
    }
    return source;
}

std::string filled(std::string_view text, std::initializer_list<std::string_view> args)
{
    return page::filledMessage(text, args);
}
