/*
 * Composes the texts that what () returns for a family of exceptions and caches them. Each what ()
 * here hands BuildWhatOnce a captureless function that builds the text for its own type; the base
 * class keeps the result under a mutex, so later calls return the same buffer. Types without an
 * override share the base version. Assignment drops the cached text.
 */
#include "exceptions.h"
#include <typeinfo>
#include <QObject>
#include <QtDebug>

namespace Velnor
{
	namespace
	{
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

	// A copy builds its own text: its most derived type may differ.
	StandardException::StandardException (const StandardException& other)
	: std::exception { other }
	, Reason_ { other.Reason_ }
	{
	}

	StandardException& StandardException::operator= (const StandardException& other)
	{
		if (this == &other)
			return *this;

		std::exception::operator= (other);
		// Held until the cache is reset, so a concurrent what () cannot compose from a
		// half-replaced reason. Pointers that what () returned earlier become invalid here.
		const std::lock_guard<std::mutex> lock { WhatGuard_ };
		Reason_ = other.Reason_;
		WhatBuilt_ = false;
		What_.clear ();
		return *this;
	}

	StandardException::~StandardException () noexcept = default;

	const char* StandardException::BuildWhatOnce (QByteArray (*compose) (const StandardException&),
			const char *fallback) const noexcept
	{
		try
		{
			const std::lock_guard<std::mutex> lock { WhatGuard_ };
			if (!WhatBuilt_)
			{
				What_ = compose (*this);
				// Set after the text is stored: if compose throws, the next call tries again.
				WhatBuilt_ = true;
			}
			return What_.constData ();
		}
		catch (...)
		{
			return fallback;
		}
	}

	const char* StandardException::what () const noexcept
	{
		return BuildWhatOnce ([] (const StandardException& e)
				{
					// typeid on a polymorphic reference yields the dynamic type, so a
					// DependencyException reports its own, implementation-defined name.
					return QByteArray { "StandardException (" } + typeid (e).name () + "): " + e.Reason_.toLocal8Bit ();
				},
				"StandardException");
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
		return BuildWhatOnce ([] (const StandardException& base)
				{
					// The cast holds because BuildWhatOnce passes back the object what () was
					// called on.
					const auto& e = static_cast<const ReleaseFailureException&> (base);
					// Printing a QObject pointer reads the object, so the holders must still be
					// alive at the first what ().
					return DebugText (e.Reason_, "; holders:", e.Holders_);
				},
				"ReleaseFailureException");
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
		return BuildWhatOnce ([] (const StandardException& base)
				{
					const auto& e = static_cast<const UnknownVersionException&> (base);
					// Version 7 with the reason bad reads: UnknownVersionException: version 7 ;
					// "bad"
					return DebugText ("UnknownVersionException: version", e.Version_, ";", e.Reason_);
				},
				"UnknownVersionException");
	}
}
