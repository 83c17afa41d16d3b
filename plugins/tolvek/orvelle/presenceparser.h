#pragma once

#include <string>
#include <variant>
#include <QString>
#include <QStringList>
#include <interfaces/tolvek/tolvekcommon.h>

namespace Velnor::Tolvek::Orvelle
{
	struct AllAccounts {};
	struct CurrentAccount {};
	using AccountSpec_t = std::variant<AllAccounts, std::string, CurrentAccount>;

	struct StateWithMessage
	{
		State State_;
		std::string Message_;
	};
	using StateOrCustom_t = std::variant<State, std::string>;
	struct ClearStatus {};
	struct FreeText
	{
		std::string Text_;
	};
	using StatusSpec_t = std::variant<StateWithMessage, StateOrCustom_t, ClearStatus, FreeText>;

	struct PresenceRequest
	{
		AccountSpec_t Account_;
		StatusSpec_t Status_;
	};

	/** Reads the typed /presence (noAccount false) or /chatpresence (noAccount true)
	 * text; throws CommandException when it does not match.
	 */
	PresenceRequest ParsePresence (const QString& text, const QString& command,
			const QStringList& customNames, bool noAccount);
}
