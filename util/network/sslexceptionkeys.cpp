/*
 * Reduces a URL to the part an SSL decision is about, and converts such texts to keys without
 * slashes and back. The percent sign is escaped too, so "a/b%" becomes "a%2Fb%25" and decodes
 * exactly.
 */
#include "sslexceptionkeys.h"
#include <QUrl>

namespace Velnor::Util
{
	QString GetSslExceptionResource (const QUrl& url)
	{
		return url.adjusted (QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString ();
	}

	QString EncodeSslExceptionKey (const QString& resourceOrHost)
	{
		QString result;
		result.reserve (resourceOrHost.size ());
		for (const auto ch : resourceOrHost)
			if (ch == '%')
				result += "%25";
			else if (ch == '/')
				result += "%2F";
			else if (ch == '\\')
				result += "%5C";
			else
				result += ch;
		return result;
	}

	QString DecodeSslExceptionKey (const QString& key)
	{
		QString result;
		result.reserve (key.size ());
		for (int i = 0; i < key.size (); ++i)
		{
			// Near the end this is shorter than two characters, and the percent sign stays
			// literal.
			const auto& code = key.mid (i + 1, 2).toUpper ();
			if (key.at (i) == '%' && code.size () == 2)
			{
				if (code == "25")
					result += '%';
				else if (code == "2F")
					result += '/';
				else if (code == "5C")
					result += '\\';
				else
				{
					// Unknown codes stay as they are: "%41" remains "%41".
					result += key.at (i);
					continue;
				}
				i += 2;
			}
			else
				result += key.at (i);
		}
		return result;
	}
}
