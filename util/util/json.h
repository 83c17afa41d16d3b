#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include "utilconfig.h"

namespace Velnor::Util
{
	/** Reads a JSON text as QJsonDocument::fromJson () does, but refuses a text in which
	 * an object repeats a key: Qt 5.15's reader leaks the value that a repeated key
	 * replaces, so such a text from outside would leak memory at will.
	 *
	 * On failure the document is null and the error (if given) says why.
	 */
	UTIL_API QJsonDocument ParseJson (const QByteArray& text, QString *error = nullptr);

	/** Whether an object of the JSON text repeats a key (keys compared decoded). */
	UTIL_API bool HasRepeatedKey (const QByteArray& text);
}
