#pragma once

#include <functional>
#include <stdexcept>
#include <variant>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtPlugin>

namespace Velnor::Tolvek
{
	class ICLEntry;

	/** A text to show in the chat in place of sending anything. */
	struct StringCommandResult
	{
		bool Consumed_ = true;
		QString Text_;
	};

	/** A text to send in place of the typed line. */
	struct TextReplacementResult
	{
		QString Replacement_;
	};

	/** A handler's result: 0 whether it did its work (false: the command does
	 * not apply), 1 a text to show, 2 a text to send instead.
	 */
	using CommandResult = std::variant<bool, StringCommandResult, TextReplacementResult>;

	/** A failure of a command that the user sees. */
	class CommandException : public std::runtime_error
	{
		QString Error_;
		bool Flag_;
	public:
		explicit CommandException (const QString& error, bool flag = false)
		: std::runtime_error { error.toUtf8 ().constData () }
		, Error_ { error }
		, Flag_ { flag }
		{
		}

		const QString& GetError () const
		{
			return Error_;
		}

		bool GetFlag () const
		{
			return Flag_;
		}
	};

	/** One chat command: its names with the leading slash, its handler
	 * (the chat's entry and the whole typed text), description and help.
	 */
	struct StaticCommand
	{
		QStringList Names_;
		std::function<CommandResult (ICLEntry*, const QString&)> Handler_;
		QString Description_;
		QString Help_;
	};

	using StaticCommands_t = QList<StaticCommand>;

	class IProvideCommands
	{
	public:
		virtual ~IProvideCommands () {}

		/** The commands offered in the chat with the entry. */
		virtual StaticCommands_t CommandsFor (ICLEntry *entry) const = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::Tolvek::IProvideCommands, "org.Velnor.Tolvek.IProvideCommands/1.0")
