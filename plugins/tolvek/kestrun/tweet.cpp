/*
 * Holds a status and keeps its rendered document in step with its text. Text changes go through
 * SetText, which passes the text to RenderHtml, where three search-and-replace passes run in turn
 * over one string. Copies share the author object but render their own document, and comparisons
 * look at the id alone.
 */
#include "tweet.h"
#include <QRegExp>

namespace Velnor::Tolvek::Kestrun
{
	namespace
	{
		// Registration by name lets queued signals carry these types.
		const int TweetPtrTypeId = qRegisterMetaType<Tweet_ptr> ("Velnor::Tolvek::Kestrun::Tweet_ptr");
		const int TweetListTypeId = qRegisterMetaType<QList<Tweet_ptr>> ("QList<Velnor::Tolvek::Kestrun::Tweet_ptr>");

		struct AnchorPass
		{
			QString Pattern_;
			QString Prefix_;
			QString Suffix_;
			// The search goes on this far before the replacement's end.
			int Backtrack_;
		};

		void RunPass (QString& html, const AnchorPass& pass)
		{
			QRegExp rx { pass.Pattern_, Qt::CaseSensitive, QRegExp::RegExp };
			// Without minimal matching an address would run on to the end of the text.
			rx.setMinimal (true);

			int pos = 0;
			while ((pos = rx.indexIn (html, pos, QRegExp::CaretAtZero)) != -1)
			{
				auto link = rx.cap (2);
				if (link.endsWith ('.'))
					link.chop (1);

				const auto& replacement = pass.Prefix_ + link + "\">" + link + pass.Suffix_;
				// Where a blank precedes the link, the extra character covers it and the prefix
				// puts it back. A full stop chopped above stays in the text, behind the anchor.
				html.replace (pos, link.length () + 1, replacement);
				// In "@a @b" the first replacement also takes the blank between the names, so the
				// search steps back onto the suffix's own blank; otherwise @b would not match.
				pos += replacement.length () - pass.Backtrack_;
			}
		}
	}

	Tweet::Tweet (QObject *parent)
	: QObject { parent }
	, Author_ { std::make_shared<TwitterUser> () }
	{
	}

	// A null author becomes an empty one, because the delegate dereferences the author unchecked.
	Tweet::Tweet (const QString& text, TwitterUser_ptr author, QObject *parent)
	: QObject { parent }
	, Author_ { author ? std::move (author) : std::make_shared<TwitterUser> () }
	{
		SetText (text);
	}

	// A QTextDocument cannot be copied, so the copy renders its own.
	Tweet::Tweet (const Tweet& other)
	: QObject { nullptr }
	, Id_ { other.Id_ }
	, Author_ { other.Author_ }
	, Created_ { other.Created_ }
	{
		SetText (other.Text_);
	}

	Tweet& Tweet::operator= (const Tweet& other)
	{
		if (this == &other)
			return *this;

		Id_ = other.Id_;
		Author_ = other.Author_;
		Created_ = other.Created_;
		SetText (other.Text_);
		return *this;
	}

	QString Tweet::RenderHtml (const QString& text)
	{
		static const AnchorPass passes []
		{
			{
				R"((\s|^)((http|https)://[a-z0-9]+([-.]{1}[a-z0-9]+)*.[a-z]{2,5}(([0-9]{1,5})?/?.*))(\s|,|$))",
				" <a href=\"",
				"</a>",
				0
			},
			{
				R"((\s|^)(@[\w\d_]+)(\s|,|$|:))",
				" <a href=\"twitter://user/",
				"</a> ",
				1
			},
			{
				R"((\s|^)(#[\w\d_]+)(\s|,|$|:|\.))",
				" <a href=\"twitter://search/",
				"</a> ",
				0
			}
		};

		auto html = text;
		for (const auto& pass : passes)
			RunPass (html, pass);
		return html;
	}

	void Tweet::SetText (const QString& text)
	{
		Text_ = text;
		Document_.setHtml (RenderHtml (text));
	}

	QString Tweet::GetText () const
	{
		return Text_;
	}

	qulonglong Tweet::GetId () const
	{
		return Id_;
	}

	void Tweet::SetId (qulonglong id)
	{
		Id_ = id;
	}

	TwitterUser_ptr Tweet::GetAuthor () const
	{
		return Author_;
	}

	// Stored without the constructor's null check, so callers must pass a real author.
	void Tweet::SetAuthor (const TwitterUser_ptr& author)
	{
		Author_ = author;
	}

	QDateTime Tweet::GetDateTime () const
	{
		return Created_;
	}

	void Tweet::SetDateTime (const QDateTime& created)
	{
		Created_ = created;
	}

	// The status keeps ownership. The width and the visited marks that the delegate sets last
	// until the next SetText.
	QTextDocument* Tweet::GetDocument ()
	{
		return &Document_;
	}

	bool Tweet::operator== (const Tweet& other) const
	{
		return Id_ == other.Id_;
	}

	bool Tweet::operator!= (const Tweet& other) const
	{
		return Id_ != other.Id_;
	}

	bool Tweet::operator< (const Tweet& other) const
	{
		return Id_ < other.Id_;
	}

	bool Tweet::operator> (const Tweet& other) const
	{
		return Id_ > other.Id_;
	}
}
