#pragma once

#include <exception>
#include <memory>
#include <QByteArray>
#include <QException>
#include <QMetaType>
#include <QString>
#include "utilconfig.h"

namespace Velnor::Util
{
	/** An exception that crosses QtConcurrent futures.
	 *
	 * Thrown in a worker, it is rethrown as itself by the future's waiters.
	 */
	class UTIL_API QtException : public QException
	{
		QString Message_;
		QByteArray What_;
	public:
		explicit QtException (const QString& message);
		/** Takes the text of another exception. */
		explicit QtException (const std::exception& other);
		~QtException () noexcept override;

		const QString& GetMessage () const;

		const char* what () const noexcept override;

		void raise () const override;
		QtException* clone () const override;
	};

	using QtException_ptr = std::shared_ptr<QtException>;
}

Q_DECLARE_METATYPE (Velnor::Util::QtException_ptr)
