/*
 * Edits a copy of the query taken from the URL at construction; Flush(), which the destructor and
 * the argument-less call also use, puts it back.
 */
#include "urloperator.h"

namespace Velnor::Util
{
	UrlOperator::UrlOperator (QUrl& url)
	: Url_ { url }
	, Query_ { url }
	{
	}

	UrlOperator::~UrlOperator ()
	{
		Flush ();
	}

	UrlOperator& UrlOperator::operator() (const QString& key, const QString& value)
	{
		Query_.addQueryItem (key, value);
		return *this;
	}

	UrlOperator& UrlOperator::operator-= (const QString& key)
	{
		Query_.removeQueryItem (key);
		return *this;
	}

	void UrlOperator::Flush ()
	{
		// Replaces the whole query, so a change made to the URL's query directly since
		// construction is overwritten.
		Url_.setQuery (Query_);
	}

	QUrl UrlOperator::operator() ()
	{
		Flush ();
		return Url_;
	}

	UrlAccessor::UrlAccessor (const QUrl& url)
	: Query_ { url }
	{
	}

	QString UrlAccessor::operator[] (const QString& key) const
	{
		return Query_.queryItemValue (key);
	}

	QString Escape (const QString& text)
	{
		return text.toHtmlEscaped ();
	}
}
