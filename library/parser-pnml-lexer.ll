/* Scanner of the pnml form: the XML subset of PNML documents. */

%option c++
%option prefix="Pnml"
%option yyclass="vondrel::parser::pnml::yy::Lexer"
%option yylineno
%option noyywrap
%option never-interactive
%option nodefault
%option 8bit
%option warn

%{
#include "parser-pnml-wrapper.h"

using token = vondrel::parser::pnml::yy::BisonParser::token;
%}

 /* The tag state (INITIAL) holds before the root element and inside tags, CONTENT after the ">"
    that ends a tag. Of two rules that match equally long texts the earlier one wins. */
%x CONTENT

blank      [ \t\r\n]
namestart  [A-Za-z_\x80-\xff]
namechar   [A-Za-z_\x80-\xff0-9.\-]
name       {namestart}{namechar}*
charref    "&#"[0-9]+";"|"&#x"[0-9A-Fa-f]+";"
 /* A comment body never holds "--" followed by ">"; a third "-" after "--" continues it. */
comment    {blank}*"<!--"([^-]|"-"[^-]|"--"[^>])*"-->"
 /* Processing instructions and character data stop before a "<" or an "&" that begins no
    character reference; a line feed counts only together with the character after it. */
unit       [^<&\n]|\n[^<&]|\n{charref}|{charref}
quoted     \"([^\"&]|{charref})*\"|'([^'&]|{charref})*'

%%

<INITIAL,CONTENT>{comment}  { }
"<?"{unit}*"?>"             { }
<INITIAL,CONTENT>{blank}+   { }

"/"       { return token::XML_SLASH; }
"="       { return token::XML_EQ; }
">"       {
            BEGIN(CONTENT);
            return token::XML_CLOSE;
          }
{name}    {
            yylval->str = vondrel::parser::copyText(YYText());
            return token::XML_NAME;
          }
{quoted}  {
            yylval->str = vondrel::parser::copyText(YYText());
            return token::XML_VALUE;
          }

<INITIAL,CONTENT>"<"{name}  {
                              yylval->str = word(YYText());
                              BEGIN(INITIAL);
                              return token::XML_START;
                            }
<INITIAL,CONTENT>"</"       {
                              BEGIN(INITIAL);
                              return token::XML_END;
                            }

<CONTENT>{unit}+  {
                    yylval->str = vondrel::parser::copyText(YYText());
                    return token::XML_DATA;
                  }
<CONTENT>[<&]     {
                    yylval->str = vondrel::parser::copyText(YYText());
                    return token::XML_DATA;
                  }

.  { LexerError("lexial error"); }

<INITIAL,CONTENT><<EOF>>  { return -1; }

%%
