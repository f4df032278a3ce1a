/* Scanner of the sa form of service automata. */

%option c++
%option prefix="Sa"
%option yyclass="vondrel::parser::sa::yy::Lexer"
%option yylineno
%option noyywrap
%option never-interactive
%option nodefault
%option 8bit
%option warn

%{
#include "parser-sa-wrapper.h"

using token = vondrel::parser::sa::yy::BisonParser::token;
%}

 /* COMMENT: inside a comment, which runs to the next "}"; a "{" there changes nothing. Comment
    text is matched in pieces of bounded length, so that a comment that never closes does not
    grow into one token as long as the rest of the input. */
%x COMMENT

namechar     [^ \t\r\n,;:()={}\0]
commentpiece [^{}]{1,64}

%%

<INITIAL,COMMENT>"{"    { BEGIN(COMMENT); }
<COMMENT>"}"            { BEGIN(INITIAL); }
<COMMENT>{commentpiece} { }

"NODES"        { return token::KEY_NODES; }
"INITIAL"      { return token::KEY_INITIAL; }
"FINAL"        { return token::KEY_FINAL; }
"INTERFACE"    { return token::KEY_INTERFACE; }
"INPUT"        { return token::KEY_INPUT; }
"OUTPUT"       { return token::KEY_OUTPUT; }
"SYNCHRONOUS"  { return token::KEY_SYNCHRONOUS; }

":"   { return token::COLON; }
";"   { return token::SEMICOLON; }
","   { return token::COMMA; }
"->"  { return token::ARROW; }

[0-9]+       {
               yylval->yt_number = numberText();
               return token::NUMBER;
             }
{namechar}+  {
               yylval->yt_str = vondrel::parser::copyText(YYText());
               return token::IDENT;
             }

[ \t\r\n]    { }
[()=}]       { LexerError("lexical error"); }
 /* A NUL byte belongs to no token; in a comment it is skipped with the rest of the text. */
\0           { LexerError("lexical error"); }

%%
