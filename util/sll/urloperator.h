#pragma once

#include <QUrl>
#include <QUrlQuery>
#include "sllconfig.h"

namespace Velnor::Util
{
	/** Edits the query of a URL and writes it back when destroyed.
	 *
	 * \code
	 * Util::UrlOperator { url }
	 * 		("method", "auth.getToken")
	 * 		("api_key", key);
	 * \endcode
	 * The URL must outlive the operator.
	 */
	class UTIL_SLL_API UrlOperator
	{
		QUrl& Url_;
		QUrlQuery Query_;
	public:
		explicit UrlOperator (QUrl& url);
		~UrlOperator ();

		UrlOperator (const UrlOperator&) = delete;
		UrlOperator& operator= (const UrlOperator&) = delete;

		/** Appends the pair; a key may repeat.
		 */
		UrlOperator& operator() (const QString& key, const QString& value);

		/** Removes the first pair with the key.
		 */
		UrlOperator& operator-= (const QString& key);

		/** Writes the query into the URL.
		 */
		void Flush ();

		/** Flushes and returns the URL as it stands.
		 */
		QUrl operator() ();
	};

	/** Reads single query values of a URL.
	 */
	class UTIL_SLL_API UrlAccessor
	{
		QUrlQuery Query_;
	public:
		explicit UrlAccessor (const QUrl& url);

		/** The first value of the key, pretty-decoded; empty when absent.
		 */
		QString operator[] (const QString& key) const;
	};

	/** The text with &, <, > and " replaced by HTML entities.
	 */
	UTIL_SLL_API QString Escape (const QString& text);
}
