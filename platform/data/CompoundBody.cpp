#include "CompoundBody.h"

#include "SqlKeywords.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace {
bool IsOneOf(std::string_view word, std::initializer_list<std::string_view> uppers) {
    return std::any_of(uppers.begin(), uppers.end(),
                       [word](std::string_view upper) { return IsWord(word, upper); });
}

// What may stand between CREATE and the kind of object: CREATE OR REPLACE TEMP TRIGGER,
// CREATE CONSTRAINT TRIGGER, CREATE AGGREGATE FUNCTION.
bool IsCreateModifier(std::string_view word) {
    return IsOneOf(word, {"OR", "REPLACE", "TEMP", "TEMPORARY", "AGGREGATE", "CONSTRAINT"});
}

bool HasBody(std::string_view word) {
    return IsOneOf(word, {"TRIGGER", "FUNCTION", "PROCEDURE", "EVENT", "PACKAGE"});
}

bool IsControlBlock(std::string_view word) {
    return IsOneOf(word, {"IF", "LOOP", "REPEAT", "WHILE"});
}

// After these a statement of the body starts.
bool StartsStatements(std::string_view word) {
    return IsOneOf(word, {"BEGIN", "ATOMIC", "THEN", "ELSE", "DO", "LOOP", "REPEAT"});
}

// The heading is short; past this many tokens without the object's kind, none follows.
constexpr int kHeadingTokens = 12;
} // namespace

void TCompoundBody::Take(const TSqlToken& token, std::string_view text) {
    if (heading_ == THeading::Body) {
        ReadBody(token, text);
        return;
    }
    if (heading_ == THeading::Plain)
        return;
    const bool word = token.Kind == TSqlTokenKind::Word;
    // Only a definer's value ('user'@'host', CURRENT_USER()) holds tokens other than words.
    if (++headingTokens_ > kHeadingTokens || (!word && heading_ != THeading::Definer))
        heading_ = THeading::Plain;
    else if (word)
        ReadHeading(text);
}

void TCompoundBody::ReadHeading(std::string_view word) {
    switch (heading_) {
    case THeading::First:
        if (dialect_->CompoundBodies && IsWord(word, "CREATE"))
            heading_ = THeading::Creating;
        else if (dialect_->ControlBlocks && IsWord(word, "BEGIN"))
            heading_ = THeading::LeadingBegin;
        else
            heading_ = THeading::Plain;
        break;
    case THeading::LeadingBegin: // BEGIN NOT ATOMIC; BEGIN WORK starts a transaction
        heading_ = IsWord(word, "NOT") ? THeading::Body : THeading::Plain;
        depth_ = heading_ == THeading::Body ? 1 : 0;
        break;
    default:
        if (HasBody(word))
            heading_ = THeading::Body;
        else if (IsWord(word, "DEFINER"))
            heading_ = THeading::Definer;
        else if (heading_ != THeading::Definer && !IsCreateModifier(word))
            heading_ = THeading::Plain;
    }
}

void TCompoundBody::ReadBody(const TSqlToken& token, std::string_view text) {
    const bool atStatement = std::exchange(atStatement_, false);
    const bool label = std::exchange(label_, false);
    if (token.Kind != TSqlTokenKind::Word) {
        atStatement_ = label && text == ":";
        afterEnd_ = false;
        return;
    }
    if (std::exchange(afterEnd_, false) && (IsControlBlock(text) || IsWord(text, "CASE")))
        return;
    if (IsWord(text, "BEGIN") || IsWord(text, "CASE") ||
        (dialect_->ControlBlocks && atStatement && IsControlBlock(text)))
        ++depth_;
    else if (IsWord(text, "END") && depth_ > 0) {
        --depth_;
        afterEnd_ = true;
    } else
        label_ = atStatement;
    atStatement_ = StartsStatements(text);
}
