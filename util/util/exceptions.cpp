#include "exceptions.h"
#include <typeinfo>
#include <QObject>
#include <QtDebug>

namespace Velnor
{
	StandardException::StandardException (const QString& reason)
	: Reason_ { reason }
	{
	}

	StandardException::~StandardException () noexcept = default;

	const char* StandardException::what () const noexcept
	{
		try
		{
			What_ = "StandardException (";
			What_ += typeid (*this).name ();
			What_ += "): ";
			What_ += Reason_.toLocal8Bit ();
			return What_.constData ();
		}
		catch (...)
		{
			return "StandardException";
		}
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
		try
		{
			QString text;
			QDebug { &text } << Reason_ << "; holders:" << Holders_;
			What_ = text.toLocal8Bit ();
			return What_.constData ();
		}
		catch (...)
		{
			return "ReleaseFailureException";
		}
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
		try
		{
			QString text;
			QDebug { &text } << "UnknownVersionException: version" << Version_ << ";" << Reason_;
			What_ = text.toLocal8Bit ();
			return What_.constData ();
		}
		catch (...)
		{
			return "UnknownVersionException";
		}
	}
}
