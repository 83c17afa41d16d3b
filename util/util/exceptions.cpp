#include "exceptions.h"
#include <typeinfo>
#include <QObject>
#include <QtDebug>

namespace Velnor
{
	namespace
	{
		// Keeps the text in the exception's own buffer; what () must not throw.
		template<typename F>
		const char* ComposeWhat (QByteArray& what, const char *fallback, F&& compose) noexcept
		{
			try
			{
				what = compose ();
				return what.constData ();
			}
			catch (...)
			{
				return fallback;
			}
		}

		// The items in QDebug's default form: a blank after each, strings quoted.
		template<typename... Items>
		QByteArray DebugText (const Items&... items)
		{
			QString text;
			(QDebug { &text } << ... << items);
			return text.toLocal8Bit ();
		}
	}

	StandardException::StandardException (const QString& reason)
	: Reason_ { reason }
	{
	}

	StandardException::~StandardException () noexcept = default;

	const char* StandardException::what () const noexcept
	{
		return ComposeWhat (What_, "StandardException",
				[this]
				{
					return QByteArray { "StandardException (" } + typeid (*this).name () + "): " + Reason_.toLocal8Bit ();
				});
	}

	DependencyException::DependencyException (const QString& reason)
	: StandardException { reason }
	{
	}

	DependencyException::~DependencyException () noexcept = default;

	ReleaseFailureException::ReleaseFailureException (const QString& reason, const QList<QObject*>& holders)
	: DependencyException { reason }
	, Holders_ { holders }
	{
	}

	ReleaseFailureException::~ReleaseFailureException () noexcept = default;

	const char* ReleaseFailureException::what () const noexcept
	{
		return ComposeWhat (What_, "ReleaseFailureException",
				[this] { return DebugText (Reason_, "; holders:", Holders_); });
	}

	InjectionFailureException::InjectionFailureException (const QString& reason)
	: DependencyException { reason }
	{
	}

	InjectionFailureException::~InjectionFailureException () noexcept = default;

	SerializationException::SerializationException (const QString& reason)
	: StandardException { reason }
	{
	}

	SerializationException::~SerializationException () noexcept = default;

	UnknownVersionException::UnknownVersionException (qint64 version, const QString& reason)
	: SerializationException { reason }
	, Version_ { version }
	{
	}

	UnknownVersionException::~UnknownVersionException () noexcept = default;

	const char* UnknownVersionException::what () const noexcept
	{
		return ComposeWhat (What_, "UnknownVersionException",
				[this] { return DebugText ("UnknownVersionException: version", Version_, ";", Reason_); });
	}
}
