#pragma once

// Small helpers of the fuzz targets.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <QByteArray>
#include <QStringList>
#include <QVariant>

namespace Velnor::Fuzz
{
	/** A message handler that drops everything: the readers warn about bad input. */
	inline void DropMessages (QtMsgType, const QMessageLogContext&, const QString&)
	{
	}

	/** Ends the run as a finding, naming the property that failed. */
	[[noreturn]] inline void Fail (const char *what)
	{
		std::fprintf (stderr, "failed: %s\n", what);
		std::abort ();
	}

	/** A target whose inputs need what its LLVMFuzzerInitialize sets up (an application,
	 * registered types) marks it there and requires it for each input: a driver that never
	 * called it makes the run fail instead of testing nothing.
	 */
	inline bool& InitialisedFlag ()
	{
		static bool initialised = false;
		return initialised;
	}

	inline void MarkInitialised ()
	{
		InitialisedFlag () = true;
	}

	inline void RequireInitialised ()
	{
		if (!InitialisedFlag ())
			Fail ("LLVMFuzzerInitialize was not called");
	}

	/** A stored value made from a field: its first character picks the form, 'm' missing,
	 * 'i' an int, 'l' a string list split at ',', 'b' bytes, else the whole field as a string.
	 */
	inline std::optional<QVariant> MakeValue (const QString& field)
	{
		if (field.startsWith ('m'))
			return {};
		if (field.startsWith (QLatin1Char { 'i' }))
			return QVariant { field.mid (1).toInt () };
		if (field.startsWith (QLatin1Char { 'l' }))
			return QVariant { field.mid (1).split (',') };
		if (field.startsWith (QLatin1Char { 'b' }))
			return QVariant { field.mid (1).toUtf8 () };
		return QVariant { field };
	}

	/** The input as a list of arguments: separated by NUL bytes, UTF-8. */
	inline QStringList SplitArguments (const uint8_t *data, size_t size)
	{
		QStringList result;
		for (const auto& part : QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size)).split ('\0'))
			result << QString::fromUtf8 (part);
		return result;
	}
}

/** Ends the run as a finding unless the condition holds. */
#define VELNOR_FUZZ_CHECK(condition) ((condition) ? void () : ::Velnor::Fuzz::Fail (#condition))
