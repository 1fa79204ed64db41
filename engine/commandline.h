#pragma once

#include "joboptions.h"

#include <QString>
#include <QStringList>

/// The converter's options as one text, in the converter's fixed order: "-y " first when
/// overWrite is set, then every non-empty text option as its switch, its value unchanged
/// and one space, and every switch that is on followed by one space.
QString ComposeOptionText(const JobOptions &options, bool overWrite);

/// The converter's full command line:
/// <converterPath> -i "<SourceFile>" <option text>"<DestFile>".
/// converterPath is placed as given (pass it through ShortPath). The source and destination
/// are quoted with QuoteArgument, so that any file name comes back from SplitCommandLine as
/// exactly one argument; option values are not escaped, so a value holding a space becomes
/// two arguments.
QString ComposeCommandLine(const QString &converterPath, const JobOptions &options, bool overWrite);

/// Splits a command line into arguments by the rules of the Microsoft C runtime for main's
/// arguments, the program name included: an argument ends at a space or tab outside double
/// quotes, quotes open and close quoting, 2n backslashes before a quote give n and the quote
/// opens or closes quoting, 2n+1 give n and a literal quote, other backslashes stay as they
/// are, and "" inside quotes is a literal quote. The program name follows the same rules as
/// the other arguments (unlike that runtime's, which knows no escapes), so that a folder
/// holding a double quote still names one program; a line that starts with a blank has an
/// empty program name.
QStringList SplitCommandLine(const QString &commandLine);

/// text wrapped in double quotes, escaped so that SplitCommandLine gives it back unchanged
/// as one argument.
QString QuoteArgument(const QString &text);

/// The absolute form of path, quoted with QuoteArgument when it holds white space or a
/// double quote, so that the converter path comes back from SplitCommandLine as exactly one
/// argument whatever its folder is called. Linux has no short (8.3) names.
QString ShortPath(const QString &path);
