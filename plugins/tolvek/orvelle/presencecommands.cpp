/*
 * Turns a typed presence request into a new status for accounts or for one chat entry.
 * ParsePresence reads the text, StatusVisitor makes the parsed status into a function from the
 * current status to the new one, and the commands apply that function. SetPresence works out a
 * result per account, while SetChatPresence sends one result to each resource of the entry. Bad
 * input leaves by CommandException before any status is set or sent.
 */
#include "presencecommands.h"
#include <QObject>
#include <interfaces/tolvek/iaccount.h>
#include <interfaces/tolvek/iclentry.h>
#include <interfaces/tolvek/ientryqueries.h>
#include <interfaces/tolvek/iprovidecommands.h>
#include <interfaces/tolvek/iproxyobject.h>
#include <util/sll/urloperator.h>
#include "commonutil.h"

namespace Velnor::Tolvek::Orvelle
{
	namespace
	{
		QString FromUtf8 (const std::string& text)
		{
			return QString::fromUtf8 (text.data (), static_cast<int> (text.size ()));
		}

		// Joins lambdas into one callable with an overload for each variant alternative;
		// std::visit does not compile if one is left out.
		template<typename... Fs>
		struct Overloaded : Fs... { using Fs::operator()...; };
		template<typename... Fs>
		Overloaded (Fs...) -> Overloaded<Fs...>;
	}

	StatusChange_f StatusVisitor (IProxyObject *proxy, const StatusSpec_t& status)
	{
		return std::visit (Overloaded
				{
					[] (const StateWithMessage& s) -> StatusChange_f
					{
						const EntryStatus result { s.State_, FromUtf8 (s.Message_) };
						return [result] (const EntryStatus&) { return result; };
					},
					[proxy] (const StateOrCustom_t& s) -> StatusChange_f
					{
						// A bare state keeps the text already set: away applied to online with the
						// text "hi" gives away with "hi".
						if (const auto state = std::get_if<State> (&s))
						{
							const auto st = *state;
							return [st] (const EntryStatus& cur) { return EntryStatus { st, cur.StatusText_ }; };
						}

						const auto& name = FromUtf8 (std::get<std::string> (s));
						// The lookup happens now and not in the returned function, so an unknown
						// name throws before the first account changes. The function keeps the
						// finished status, not this pointer.
						const auto custom = proxy->CustomStatusByName (name);
						if (!custom)
							throw CommandException { QObject::tr ("Cannot find custom status %1.")
									.arg (Emphasized (name)) };
						const EntryStatus result { custom->State_, custom->Text_ };
						return [result] (const EntryStatus&) { return result; };
					},
					[] (const ClearStatus&) -> StatusChange_f
					{
						return [] (const EntryStatus& cur) { return EntryStatus { cur.State_, {} }; };
					},
					[] (const FreeText& t) -> StatusChange_f
					{
						const auto& text = FromUtf8 (t.Text_);
						return [text] (const EntryStatus& cur) { return EntryStatus { cur.State_, text }; };
					}
				}, status);
	}

	QList<IAccount*> ListAllAccounts (IProxyObject *proxy)
	{
		QList<IAccount*> result;
		for (const auto obj : proxy->ListAccounts ())
			if (const auto acc = qobject_cast<IAccount*> (obj))
				result << acc;
		return result;
	}

	bool SetPresence (IProxyObject *proxy, ICLEntry *entry, const QString& text)
	{
		if (!HaveProxy (proxy, Q_FUNC_INFO))
			return true;

		const auto& request = ParsePresence (text, "/presence", proxy->CustomStatusNames (), false);

		// Stays empty if the current account is meant but the entry is null or has none. The
		// status is then still checked, but nothing is set.
		QList<IAccount*> accounts;
		if (std::holds_alternative<AllAccounts> (request.Account_))
			accounts = ListAllAccounts (proxy);
		else if (const auto name = std::get_if<std::string> (&request.Account_))
		{
			const auto& accName = FromUtf8 (*name);
			for (const auto acc : ListAllAccounts (proxy))
				if (acc->AccountName () == accName)
				{
					accounts << acc;
					break;
				}
			if (accounts.isEmpty ())
				throw CommandException { QObject::tr ("Unable to find account %1.").arg (Emphasized (accName)) };
		}
		else if (const auto acc = entry ? entry->OwningAccount () : nullptr)
			accounts << acc;

		// Built once, then applied to each account's own status: clear leaves an away account away
		// and an online one online.
		const auto& change = StatusVisitor (proxy, request.Status_);
		for (const auto acc : accounts)
			acc->SetOwnStatus (change (acc->OwnStatus ()));
		return true;
	}

	bool SetChatPresence (IProxyObject *proxy, ICLEntry *entry, const QString& text)
	{
		if (!HaveProxy (proxy, Q_FUNC_INFO) || !entry)
			return true;

		const auto directed = qobject_cast<IHaveDirectedStatus*> (entry->AsObject ());
		if (!directed)
			throw CommandException { QObject::tr ("%1 doesn't support directed presence.")
					.arg (Util::Escape (entry->DisplayName ())) };

		const auto& request = ParsePresence (text, "/chatpresence", proxy->CustomStatusNames (), true);

		const auto account = entry->OwningAccount ();
		// Without an account the change starts from a default EntryStatus.
		const auto& current = account ? account->OwnStatus () : EntryStatus {};
		const auto& status = StatusVisitor (proxy, request.Status_) (current);
		for (const auto& variant : entry->EntryResources ())
			directed->SendDirectedStatus (status, variant);
		return true;
	}
}
