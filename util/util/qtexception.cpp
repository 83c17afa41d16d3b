/*
 * An exception that keeps its text both as a QString and as local 8-bit bytes, so that what () can
 * return a pointer that stays valid as long as the object.
 */
#include "qtexception.h"

namespace Velnor::Util
{
	QtException::QtException (const QString& message)
	: Message_ { message }
	, What_ { message.toLocal8Bit () }
	{
	}

	QtException::QtException (const std::exception& other)
	: QtException { QString::fromLocal8Bit (other.what ()) }
	{
	}

	QtException::~QtException () noexcept = default;

	const QString& QtException::GetMessage () const
	{
		return Message_;
	}

	const char* QtException::what () const noexcept
	{
		return What_.constData ();
	}

	void QtException::raise () const
	{
		// Throws a copy with the full type, so a handler for QtException still matches.
		throw *this;
	}

	QtException* QtException::clone () const
	{
		return new QtException { *this };
	}
}
