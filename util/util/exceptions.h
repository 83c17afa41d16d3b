#pragma once

#include <exception>
#include <mutex>
#include <QByteArray>
#include <QList>
#include <QString>
#include "utilconfig.h"

class QObject;

namespace Velnor
{
	/** The base of the system's exceptions: carries a human-readable reason. */
	class UTIL_API StandardException : public std::exception
	{
	protected:
		QString Reason_;
	private:
		// The text is built on the first what () and kept while the object lives.
		mutable std::mutex WhatGuard_;
		mutable bool WhatBuilt_ = false;
		mutable QByteArray What_;
	public:
		StandardException (const QString& reason);
		StandardException (const StandardException&);
		StandardException& operator= (const StandardException&);
		~StandardException () noexcept override;

		const char* what () const noexcept override;
	protected:
		/** Returns the text that compose () makes, built on the first call only.
		 *
		 * Falls back to the given text when composing throws.
		 */
		const char* BuildWhatOnce (QByteArray (*compose) (const StandardException&), const char *fallback) const noexcept;
	};

	class UTIL_API DependencyException : public StandardException
	{
	public:
		DependencyException (const QString& reason);
		~DependencyException () noexcept override;
	};

	/** Something could not be released because other objects still hold it. */
	class UTIL_API ReleaseFailureException : public DependencyException
	{
		QList<QObject*> Holders_;
	public:
		ReleaseFailureException (const QString& reason, const QList<QObject*>& holders);
		~ReleaseFailureException () noexcept override;

		const char* what () const noexcept override;
	};

	class UTIL_API InjectionFailureException : public DependencyException
	{
	public:
		InjectionFailureException (const QString& reason);
		~InjectionFailureException () noexcept override;
	};

	class UTIL_API SerializationException : public StandardException
	{
	public:
		SerializationException (const QString& reason);
		~SerializationException () noexcept override;
	};

	/** A stored format carried a version number that could not be handled. */
	class UTIL_API UnknownVersionException : public SerializationException
	{
		qint64 Version_;
	public:
		UnknownVersionException (qint64 version, const QString& reason);
		~UnknownVersionException () noexcept override;

		const char* what () const noexcept override;
	};
}
