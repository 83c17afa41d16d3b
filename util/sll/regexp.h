#pragma once

#include <memory>
#include <QString>
#include <QMetaType>
#include "sllconfig.h"

class QDataStream;

namespace Velnor::Util
{
	class RegExpImpl;

	/** An immutable PCRE regular expression (UTF-8, JIT-studied).
	 *
	 * Copies share the compiled pattern. A pattern that does not compile
	 * matches nothing but keeps its text and case sensitivity.
	 */
	class UTIL_SLL_API RegExp
	{
		std::shared_ptr<const RegExpImpl> Impl_;
	public:
		/** Always true: the PCRE engine is in use.
		 */
		static bool IsFast ();

		RegExp () = default;
		RegExp (const QString& pattern, Qt::CaseSensitivity cs);

		/** Whether the pattern occurs anywhere in the text.
		 */
		bool Matches (const QString& text) const;

		QString GetPattern () const;
		Qt::CaseSensitivity GetCaseSensitivity () const;
	};
}

/** Writes version 1: qint8 version, QString pattern, qint8 case sensitivity.
 */
UTIL_SLL_API QDataStream& operator<< (QDataStream&, const Velnor::Util::RegExp&);

/** Reads version 1; any other version or a truncated stream leaves the target unchanged.
 */
UTIL_SLL_API QDataStream& operator>> (QDataStream&, Velnor::Util::RegExp&);

Q_DECLARE_METATYPE (Velnor::Util::RegExp)
