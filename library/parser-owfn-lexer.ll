/* Scanner of the owfn form of open nets. */

%option c++
%option prefix="Owfn"
%option yyclass="vondrel::parser::owfn::yy::Lexer"
%option yylineno
%option noyywrap
%option never-interactive
%option nodefault
%option warn

%{
#include "parser-owfn-wrapper.h"

using token = vondrel::parser::owfn::yy::BisonParser::token;
%}

 /* COMMENT: just after a "{" that opened or continues a comment, where the control brackets and
    "{" may still start a token; COMMENT_TEXT: inside comment text, which runs to the next "}".
    Comment text is matched in pieces of bounded length, so that a comment that never closes
    does not grow into one token as long as the rest of the input. TRANSITION_NAME: after
    "TRANSITION", where the next name may be a keyword, a number or contain "=". */
%x COMMENT COMMENT_TEXT TRANSITION_NAME

blank               [ \t\r\n]
namechar            [^ \t\r\n(),:;={}\0]
transitionnamechar  [^ \t\r\n(),:;{}\0]
commentpiece        [^}]{1,64}

%%

<INITIAL,COMMENT,TRANSITION_NAME>"{$"  { return token::LCONTROL; }
<INITIAL,COMMENT,TRANSITION_NAME>"$}"  { return token::RCONTROL; }
<INITIAL,COMMENT,TRANSITION_NAME>"{"   { BEGIN(COMMENT); }
<COMMENT,COMMENT_TEXT>"}"              { BEGIN(INITIAL); }
<COMMENT>{commentpiece}                { BEGIN(COMMENT_TEXT); }
<COMMENT_TEXT>{commentpiece}           { }

<INITIAL,TRANSITION_NAME>"MAX_UNIQUE_EVENTS"  { return token::KEY_MAX_UNIQUE_EVENTS; }
<INITIAL,TRANSITION_NAME>"ON_LOOP"            { return token::KEY_ON_LOOP; }
<INITIAL,TRANSITION_NAME>"MAX_OCCURRENCES"    { return token::KEY_MAX_OCCURRENCES; }
<INITIAL,TRANSITION_NAME>"TRUE"               { return token::KEY_TRUE; }
<INITIAL,TRANSITION_NAME>"FALSE"              { return token::KEY_FALSE; }
<INITIAL,TRANSITION_NAME>"SAFE"               { return token::KEY_SAFE; }
<INITIAL,TRANSITION_NAME>"PLACE"              { return token::KEY_PLACE; }
<INITIAL,TRANSITION_NAME>"INTERFACE"          { return token::KEY_INTERFACE; }
<INITIAL,TRANSITION_NAME>"INTERNAL"           { return token::KEY_INTERNAL; }
<INITIAL,TRANSITION_NAME>"INPUT"              { return token::KEY_INPUT; }
<INITIAL,TRANSITION_NAME>"OUTPUT"             { return token::KEY_OUTPUT; }
<INITIAL,TRANSITION_NAME>"TRANSITION"         { BEGIN(TRANSITION_NAME); return token::KEY_TRANSITION; }

<TRANSITION_NAME>{blank}                { }
<TRANSITION_NAME>{transitionnamechar}+  {
                                          yylval->yt_str = vondrel::parser::copyText(YYText());
                                          BEGIN(INITIAL);
                                          return token::IDENT;
                                        }
<TRANSITION_NAME>[(),:;}]               { LexerError("Unexpected symbol at transition identifier"); }

"INITIALMARKING"                   { return token::KEY_INITIALMARKING; }
"FINALMARKING"                     { return token::KEY_FINALMARKING; }
"NOFINALMARKING"                   { return token::KEY_NOFINALMARKING; }
"FINALCONDITION"                   { return token::KEY_FINALCONDITION; }
"COST"                             { return token::KEY_COST; }
"CONSUME"                          { return token::KEY_CONSUME; }
"PRODUCE"                          { return token::KEY_PRODUCE; }
"PORT"                             { return token::KEY_PORT; }
"PORTS"                            { return token::KEY_PORTS; }
"ROLES"                            { return token::KEY_ROLES; }
"SYNCHRONOUS"                      { return token::KEY_SYNCHRONOUS; }
"SYNCHRONIZE"                      { return token::KEY_SYNCHRONIZE; }
"CONSTRAIN"                        { return token::KEY_CONSTRAIN; }
"ALL_PLACES_EMPTY"                 { return token::KEY_ALL_PLACES_EMPTY; }
"ALL_OTHER_PLACES_EMPTY"           { return token::KEY_ALL_OTHER_PLACES_EMPTY; }
"ALL_OTHER_INTERNAL_PLACES_EMPTY"  { return token::KEY_ALL_OTHER_INTERNAL_PLACES_EMPTY; }
"ALL_OTHER_EXTERNAL_PLACES_EMPTY"  { return token::KEY_ALL_OTHER_EXTERNAL_PLACES_EMPTY; }

"AND"  { return token::OP_AND; }
"OR"   { return token::OP_OR; }
"NOT"  { return token::OP_NOT; }

">"   { return token::OP_GT; }
"<"   { return token::OP_LT; }
">="  { return token::OP_GE; }
"<="  { return token::OP_LE; }
"="   { return token::OP_EQ; }
"<>"  { return token::OP_NE; }
"#"   { return token::OP_NE; }

"("  { return token::LPAR; }
")"  { return token::RPAR; }
":"  { return token::COLON; }
";"  { return token::SEMICOLON; }
","  { return token::COMMA; }

[0-9]+      {
              yylval->yt_number = numberText();
              return token::NUMBER;
            }
"-"[0-9]+   {
              yylval->yt_number = numberText();
              return token::NEGATIVE_NUMBER;
            }
{namechar}+ {
              yylval->yt_str = vondrel::parser::copyText(YYText());
              return token::IDENT;
            }
{blank}     { }
"}"         { LexerError("unexpected lexical token"); }
 /* A NUL byte belongs to no token; in a comment it is skipped with the rest of the text. */
<INITIAL,TRANSITION_NAME>\0  { LexerError("unexpected lexical token"); }

%%
