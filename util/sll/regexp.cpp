#include "regexp.h"
#include <QDataStream>
#include <QtDebug>
#include <pcre.h>
#include <util/util/signature.h>

namespace Velnor::Util
{
	namespace
	{
		struct RegExpRegistrar
		{
			RegExpRegistrar ()
			{
				qRegisterMetaType<RegExp> ("Velnor::Util::RegExp");
				qRegisterMetaType<RegExp> ("Util::RegExp");
				qRegisterMetaTypeStreamOperators<RegExp> ("Velnor::Util::RegExp");
			}
		} Registrar_;
	}

	/** Owns a compiled PCRE pattern and its study data, counted with PCRE's own counter.
	 */
	class PCREWrapper
	{
		static constexpr unsigned long MaxMatchRecursion = 4000;

		pcre *RE_ = nullptr;
		pcre_extra *Extra_ = nullptr;
	public:
		PCREWrapper () = default;

		PCREWrapper (const QString& pattern, Qt::CaseSensitivity cs)
		: RE_ { Compile (pattern, cs) }
		{
			if (!RE_)
				return;

			pcre_refcount (RE_, 1);

			const char *error = nullptr;
			Extra_ = pcre_study (RE_, PCRE_STUDY_JIT_COMPILE, &error);
		}

		PCREWrapper (const PCREWrapper& other)
		: RE_ { other.RE_ }
		, Extra_ { other.Extra_ }
		{
			if (RE_)
				pcre_refcount (RE_, 1);
		}

		PCREWrapper& operator= (const PCREWrapper&) = delete;

		~PCREWrapper ()
		{
			if (!RE_ || pcre_refcount (RE_, -1))
				return;

			if (Extra_)
				pcre_free_study (Extra_);
			pcre_free (RE_);
		}

		bool Matches (const QByteArray& utf8) const
		{
			if (!RE_)
				return false;

			// Without JIT code (\C in a pattern, no executable memory) the matcher
			// recurses on the C stack, about 500 bytes for each backtracking point:
			// bounded, a long text fails the match instead of overflowing the stack.
			// The JIT ignores this limit and keeps its own stack.
			pcre_extra extra {};
			if (Extra_)
				extra = *Extra_;
			extra.flags |= PCRE_EXTRA_MATCH_LIMIT_RECURSION;
			extra.match_limit_recursion = MaxMatchRecursion;

			// QString::toUtf8 always gives valid UTF-8 (lone surrogates become '?'),
			// so PCRE's own validation pass over the text is skipped.
			return pcre_exec (RE_, &extra, utf8.constData (), utf8.size (), 0, PCRE_NO_UTF8_CHECK, nullptr, 0) >= 0;
		}
	private:
		static pcre* Compile (const QString& pattern, Qt::CaseSensitivity cs)
		{
			int options = PCRE_UTF8;
			if (cs == Qt::CaseInsensitive)
				options |= PCRE_CASELESS;

			const auto utf8 = pattern.toUtf8 ();
			const char *error = nullptr;
			int errorOffset = 0;
			pcre *re = nullptr;
			// PCRE takes a null-terminated pattern: an embedded null would cut it short.
			if (utf8.contains ('\0'))
				error = "pattern contains a null character";
			else
				re = pcre_compile (utf8.constData (), options, &error, &errorOffset, nullptr);
			if (!re)
				qWarning () << VELNOR_FUNC_INFO
						<< "failed compiling"
						<< pattern
						<< error;
			return re;
		}
	};

	class RegExpImpl
	{
	public:
		const PCREWrapper PRx_;
		const QString Pattern_;
		const Qt::CaseSensitivity CS_;

		RegExpImpl (const QString& pattern, Qt::CaseSensitivity cs)
		: PRx_ { pattern, cs }
		, Pattern_ { pattern }
		, CS_ { cs }
		{
		}
	};

	bool RegExp::IsFast ()
	{
		return true;
	}

	RegExp::RegExp (const QString& pattern, Qt::CaseSensitivity cs)
	: Impl_ { std::make_shared<RegExpImpl> (pattern, cs) }
	{
	}

	bool RegExp::Matches (const QString& text) const
	{
		return Impl_ && Impl_->PRx_.Matches (text.toUtf8 ());
	}

	QString RegExp::GetPattern () const
	{
		return Impl_ ? Impl_->Pattern_ : QString {};
	}

	Qt::CaseSensitivity RegExp::GetCaseSensitivity () const
	{
		return Impl_ ? Impl_->CS_ : Qt::CaseInsensitive;
	}
}

QDataStream& operator<< (QDataStream& out, const Velnor::Util::RegExp& rx)
{
	out << static_cast<qint8> (1)
			<< rx.GetPattern ()
			<< static_cast<qint8> (rx.GetCaseSensitivity () == Qt::CaseSensitive ? 1 : 0);
	return out;
}

QDataStream& operator>> (QDataStream& in, Velnor::Util::RegExp& rx)
{
	qint8 version = 0;
	in >> version;
	if (in.status () != QDataStream::Ok)
	{
		qWarning () << VELNOR_FUNC_INFO
				<< "truncated stream";
		return in;
	}

	if (version != 1)
	{
		qWarning () << VELNOR_FUNC_INFO
				<< "unknown version"
				<< static_cast<quint8> (version);
		in.setStatus (QDataStream::ReadCorruptData);
		return in;
	}

	QString pattern;
	qint8 cs = 0;
	in >> pattern
			>> cs;
	if (in.status () != QDataStream::Ok)
	{
		qWarning () << VELNOR_FUNC_INFO
				<< "truncated stream";
		return in;
	}

	rx = Velnor::Util::RegExp { pattern, cs ? Qt::CaseSensitive : Qt::CaseInsensitive };
	return in;
}
