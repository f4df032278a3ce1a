/* Scanner of the zorva form of place/transition nets. */

%option c++
%option prefix="Zorva"
%option yyclass="vondrel::parser::zorva::yy::Lexer"
%option yylineno
%option noyywrap
%option never-interactive
%option nodefault
%option 8bit
%option warn

%{
#include "parser-zorva-wrapper.h"

using token = vondrel::parser::zorva::yy::BisonParser::token;
%}

 /* COMMENT: just after a "{" that opened a comment, or after a control bracket inside one, where
    "{$", "$}" and "{" may still start a token; COMMENT_TEXT: inside comment text, which runs to
    the next "}". Comment text is matched in pieces of bounded length, so that a comment that
    never closes does not grow into one token as long as the rest of the input. */
%x COMMENT COMMENT_TEXT

namechar     [^,;:(){} \t\r\n\0]
commentpiece [^}]{1,64}

%%

<INITIAL,COMMENT>"{$"         { return token::LCONTROL; }
<INITIAL,COMMENT>"$}"         { return token::RCONTROL; }
<INITIAL,COMMENT>"{"          { BEGIN(COMMENT); }
<COMMENT,COMMENT_TEXT>"}"     { BEGIN(INITIAL); }
<COMMENT>{commentpiece}       { BEGIN(COMMENT_TEXT); }
<COMMENT_TEXT>{commentpiece}  { }

"TRUE"        { return token::KEY_TRUE; }
"FALSE"       { return token::KEY_FALSE; }
"SAFE"        { return token::KEY_SAFE; }
"PLACE"       { return token::KEY_PLACE; }
"TRANSITION"  { return token::KEY_TRANSITION; }
"MARKING"     { return token::KEY_MARKING; }
"CONSUME"     { return token::KEY_CONSUME; }
"PRODUCE"     { return token::KEY_PRODUCE; }

":"  { return token::COLON; }
";"  { return token::SEMICOLON; }
","  { return token::COMMA; }

[0-9]+       {
               yylval->yt_number = numberText();
               return token::NUMBER;
             }
"-"[0-9]+    {
               yylval->yt_number = numberText();
               return token::NEGATIVE_NUMBER;
             }
{namechar}+  {
               yylval->yt_str = vondrel::parser::copyText(YYText());
               return token::IDENT;
             }
[ \t\r\n]    { }
[()}]        { LexerError("unexpected lexical token"); }
 /* A NUL byte belongs to no token; in a comment it is skipped with the rest of the text. */
\0           { LexerError("unexpected lexical token"); }

%%
