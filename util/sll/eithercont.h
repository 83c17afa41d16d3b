#pragma once

#include <functional>
#include <utility>

namespace Velnor::Util
{
	/** Two continuations of an asynchronous operation.
	 *
	 * The left one is called on failure or refusal, the right one with the
	 * result. The operation calls exactly one of them, or none when it is
	 * abandoned.
	 */
	template<typename LeftSig, typename RightSig>
	class EitherCont
	{
	public:
		using Left_f = std::function<LeftSig>;
		using Right_f = std::function<RightSig>;
	private:
		Left_f Left_;
		Right_f Right_;
	public:
		EitherCont () = default;

		EitherCont (Left_f left, Right_f right)
		: Left_ { std::move (left) }
		, Right_ { std::move (right) }
		{
		}

		template<typename... Args>
		auto Left (Args&&... args) const
		{
			return Left_ (std::forward<Args> (args)...);
		}

		template<typename... Args>
		auto Right (Args&&... args) const
		{
			return Right_ (std::forward<Args> (args)...);
		}

		const Left_f& GetLeft () const
		{
			return Left_;
		}

		const Right_f& GetRight () const
		{
			return Right_;
		}
	};
}
