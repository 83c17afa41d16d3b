#pragma once

#include <functional>
#include <QObject>
#include "sllconfig.h"

namespace Velnor::Util
{
	/** A QObject whose slot run () is the target of signal connections.
	 *
	 * Use SlotClosure with one of the deletion policies below.
	 */
	class UTIL_SLL_API SlotClosureBase : public QObject
	{
		Q_OBJECT
	public:
		using QObject::QObject;
		~SlotClosureBase () override;
	public slots:
		virtual void run () = 0;
	};

	/** Base of the policies that take a callable returning nothing.
	 */
	class UTIL_SLL_API BasicDeletePolicy
	{
	public:
		virtual ~BasicDeletePolicy ();
	};

	/** The closure stays alive until its parent deletes it.
	 */
	class UTIL_SLL_API NoDeletePolicy : public BasicDeletePolicy
	{
	public:
		using FunType_t = std::function<void ()>;

		~NoDeletePolicy () override;
	protected:
		void Invoke (const FunType_t& func)
		{
			func ();
		}
	};

	/** The closure schedules its own deletion after its first run.
	 */
	class UTIL_SLL_API DeleteLaterPolicy : public BasicDeletePolicy
	{
	public:
		using FunType_t = std::function<void ()>;

		~DeleteLaterPolicy () override;
	protected:
		void Invoke (const FunType_t& func)
		{
			func ();
			if (const auto closure = dynamic_cast<SlotClosureBase*> (this))
				closure->deleteLater ();
		}
	};

	/** The callable's result decides whether the closure deletes itself.
	 */
	class UTIL_SLL_API ChoiceDeletePolicy
	{
	public:
		enum class Delete
		{
			No,
			Yes
		};

		using FunType_t = std::function<Delete ()>;

		virtual ~ChoiceDeletePolicy ();
	protected:
		void Invoke (const FunType_t& func)
		{
			if (func () != Delete::Yes)
				return;
			if (const auto closure = dynamic_cast<SlotClosureBase*> (this))
				closure->deleteLater ();
		}
	};

	/** Runs a callable from its slot run (), then applies the deletion policy.
	 *
	 * Create it with new and let the parent (and the policy) own it:
	 * \code
	 * new Util::SlotClosure<Util::DeleteLaterPolicy>
	 * {
	 * 	[reply] { HandleReply (reply); },
	 * 	reply,
	 * 	SIGNAL (finished ()),
	 * 	reply
	 * };
	 * \endcode
	 */
	template<typename Policy>
	class SlotClosure : public SlotClosureBase
					  , public Policy
	{
	public:
		using FunType_t = typename Policy::FunType_t;
	private:
		const FunType_t Func_;
	public:
		/** The caller connects the signals it needs to run ().
		 */
		SlotClosure (FunType_t func, QObject *parent)
		: SlotClosureBase { parent }
		, Func_ { std::move (func) }
		{
		}

		/** Connects the sender's signal (a SIGNAL () signature) to run ().
		 */
		SlotClosure (FunType_t func, QObject *sender, const char *signal, QObject *parent)
		: SlotClosure { std::move (func), parent }
		{
			connect (sender,
					signal,
					this,
					SLOT (run ()));
		}

		void run () override
		{
			Policy::Invoke (Func_);
		}
	};
}
