/*
 * Gathers the links of a chat's history and either lists them as numbered HTML or hands a
 * selection to the entity manager. Listing and opening both build on CollectUrls, so the numbers
 * in the list are the ones a range refers to. To open links, the argument is parsed, brought into
 * the form of a range with an optional pattern, and applied in that order before the scheme of
 * each link is checked.
 */
#include "urlcommands.h"
#include <algorithm>
#include <QObject>
#include <QRegularExpression>
#include <QUrl>
#include <QtDebug>
#include <interfaces/core/ientitymanager.h>
#include <interfaces/tolvek/iclentry.h>
#include <interfaces/tolvek/imessage.h>
#include <interfaces/tolvek/iproxyobject.h>
#include <util/sll/urloperator.h>
#include <util/xpc/util.h>
#include "commonutil.h"
#include "urlgrammar.h"

namespace Velnor::Tolvek::Orvelle
{
	QStringList CollectUrls (IProxyObject *proxy, ICLEntry *entry, QObject *startMessage)
	{
		if (!proxy || !entry)
			return {};

		const auto& history = entry->ChatHistory ();
		auto begin = history.begin ();
		if (startMessage)
		{
			// A start message that is not in the history falls back to the beginning.
			begin = std::find_if (history.begin (), history.end (),
					[startMessage] (IMessage *msg) { return msg->AsObject () == startMessage; });
			if (begin == history.end ())
				begin = history.begin ();
		}

		QStringList urls;
		auto& formatter = proxy->TextFormatter ();
		for (auto it = begin; it != history.end (); ++it)
		{
			const auto msg = *it;
			// Messages whose type has the number 2 or above contribute no links.
			if (static_cast<int> (msg->MessageType ()) >= 2)
				continue;
			for (const auto& url : formatter.ExtractLinks (msg->MessageText ()))
				urls << url.toString ();
		}
		// Keeps the first occurrence and the order, so indexes count distinct links.
		urls.removeDuplicates ();
		return urls;
	}

	StringCommandResult ListUrls (IProxyObject *proxy, ICLEntry *entry)
	{
		QStringList urls;
		for (const auto& url : CollectUrls (proxy, entry))
			urls << Util::Escape (url);
		if (urls.isEmpty ())
			return { true, QObject::tr ("Sorry, no links found, chat more!") };
		return { true, QObject::tr ("Found links:") + "<ol><li>" + urls.join ("</li><li>") + "</li></ol>" };
	}

	namespace
	{
		// Brings the short forms into one shape: the index 3 becomes the range 3 to 3, a pattern
		// gets a range open at both ends, and the last link is -1 to -1.
		UrlComposite ToComposite (const UrlSpec& spec)
		{
			if (const auto index = std::get_if<int> (&spec))
				return { UrlRange { *index, *index }, {} };
			if (const auto pattern = std::get_if<std::string> (&spec))
				return { UrlRange {}, *pattern };
			if (std::holds_alternative<JustLast> (spec))
				return { UrlRange { -1, -1 }, {} };
			return std::get<UrlComposite> (spec);
		}

		// The links of the range, or the message why there are none.
		std::variant<QStringList, QString> SelectRange (const QStringList& urls, const UrlRange& range)
		{
			// Comes before the index checks, so a chat without links gives no error for any index.
			if (urls.isEmpty ())
				return QStringList {};

			const auto n = urls.size ();
			const auto start = range.Start_.value_or (1);
			const auto end = range.End_.value_or (n);
			if (!start || !end)
				return QObject::tr ("Indexes cannot be equal to zero.");

			// Turns indexes from 1, or from -1 backwards, into positions. With 5 links, 2 gives 1,
			// -1 gives 4, and -7 gives -2, which the loop below raises to 0 when it is the start.
			const auto toPos = [n] (int v) { return v > 0 ? v - 1 : n + v; };
			const auto startPos = toPos (start);
			const auto endPos = toPos (end);
			if (endPos < startPos)
				return QObject::tr ("Begin index should not be greater than end index.");
			if (endPos >= n)
				return QObject::tr ("End index is out of bounds of the URLs list.");

			QStringList result;
			for (auto pos = std::max (startPos, 0); pos <= endPos; ++pos)
				result << urls.at (pos);
			return result;
		}

		bool MayHandOn (const QUrl& url)
		{
			const auto& scheme = url.scheme ();
			if (scheme.isEmpty () || scheme.compare ("file", Qt::CaseInsensitive) == 0)
			{
				qWarning () << Q_FUNC_INFO << "not handing on a local or scheme-less link" << url;
				return false;
			}
			return true;
		}
	}

	std::variant<bool, StringCommandResult> OpenUrls (const ICoreProxy_ptr& coreProxy,
			IProxyObject *proxy, ICLEntry *entry, const QString& text, TaskParameter task)
	{
		if (!HaveProxy (proxy, Q_FUNC_INFO) || !entry)
			return true;

		UrlComposite composite;
		try
		{
			// The grammar reports bad input by throwing, and the user then gets a message.
			composite = ToComposite (UrlGrammar (CommandArgument (text).toUtf8 ()));
		}
		catch (const ParseError&)
		{
			return StringCommandResult { true, QObject::tr ("Unable to parse `%1`.").arg (Emphasized (text)) };
		}

		QStringList urls;
		if (std::holds_alternative<SinceLast> (composite.Range_))
			urls = CollectUrls (proxy, entry, proxy->OldestUnreadMessage (entry->AsObject ()));
		else if (std::holds_alternative<All> (composite.Range_))
			urls = CollectUrls (proxy, entry);
		else
		{
			const auto& selected = SelectRange (CollectUrls (proxy, entry), std::get<UrlRange> (composite.Range_));
			if (const auto message = std::get_if<QString> (&selected))
				return StringCommandResult { true, *message };
			urls = std::get<QStringList> (selected);
		}

		if (composite.Pattern_)
		{
			// The pattern may match anywhere in a link. It filters what the range has picked, so
			// it does not shift the indexes.
			const QRegularExpression rx { QString::fromStdString (*composite.Pattern_) };
			urls.erase (std::remove_if (urls.begin (), urls.end (),
						[&rx] (const QString& url) { return !rx.match (url).hasMatch (); }),
					urls.end ());
		}

		// Without a core proxy or manager the links are logged and skipped, and the command still
		// counts as handled.
		const auto entityManager = coreProxy ? coreProxy->GetEntityManager () : nullptr;
		for (const auto& link : urls)
		{
			if (link.isEmpty ())
				continue;
			// The link was turned into readable text when collected, so tolerant parsing accepts
			// characters that are no longer percent-encoded.
			const auto& url = QUrl::fromEncoded (link.toUtf8 (), QUrl::TolerantMode);
			if (!MayHandOn (url))
				continue;
			if (!entityManager)
			{
				qWarning () << Q_FUNC_INFO << "no entity manager for" << url;
				continue;
			}
			entityManager->HandleEntity (Util::MakeEntity (url, {}, task | UserAction, {}), nullptr);
		}
		return true;
	}
}
