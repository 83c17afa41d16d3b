#pragma once

#include <memory>
#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QTextDocument>
#include "twitteruser.h"

namespace Velnor::Tolvek::Kestrun
{
	/** One status: its id, text, author, creation time and the rendered text.
	 */
	class Tweet : public QObject
	{
		qulonglong Id_ = 0;
		QString Text_;
		TwitterUser_ptr Author_;
		QDateTime Created_;
		QTextDocument Document_;
	public:
		explicit Tweet (QObject *parent = nullptr);
		Tweet (const QString& text, TwitterUser_ptr author, QObject *parent = nullptr);
		Tweet (const Tweet& other);
		Tweet& operator= (const Tweet& other);

		/** Stores the text and renders links, user names and tags as anchors.
		 */
		void SetText (const QString& text);
		QString GetText () const;

		qulonglong GetId () const;
		void SetId (qulonglong id);

		TwitterUser_ptr GetAuthor () const;
		void SetAuthor (const TwitterUser_ptr& author);

		QDateTime GetDateTime () const;
		void SetDateTime (const QDateTime& created);

		QTextDocument* GetDocument ();

		/** The HTML that the text renders to.
		 */
		static QString RenderHtml (const QString& text);

		bool operator== (const Tweet& other) const;
		bool operator!= (const Tweet& other) const;
		bool operator< (const Tweet& other) const;
		bool operator> (const Tweet& other) const;
	};

	using Tweet_ptr = std::shared_ptr<Tweet>;
}

Q_DECLARE_METATYPE (Velnor::Tolvek::Kestrun::Tweet_ptr)
Q_DECLARE_METATYPE (QList<Velnor::Tolvek::Kestrun::Tweet_ptr>)
